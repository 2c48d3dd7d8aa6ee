#include "Gfx/Cairo/PolygonFill.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {
    constexpr double degrees = M_PI / 180.0;
    // Far inside the 24.8 fixed point Cairo itself would use.
    constexpr double farthest = 1 << 23;
    // More pieces than any curve on the wall needs, so a stray huge radius
    // cannot make a flattening run away.
    constexpr int mostPieces = 1024;

    // Lays `count` bytes of coverage over as many pixels, those in
    // [solidFrom, solidTo), a shape's solid middle, without reading the mask.
    void layRun(std::uint32_t* out, std::uint8_t* mask, int count, int solidFrom, int solidTo, std::uint32_t source)
    {
        solidFrom = std::clamp(solidFrom, 0, count), solidTo = std::clamp(solidTo, solidFrom, count);
        MaskBlend::over(out, mask, solidFrom, source);
        MaskBlend::solid(out + solidFrom, solidTo - solidFrom, source);
        MaskBlend::over(out + solidTo, mask + solidTo, count - solidTo, source);
    }
}

PolygonFill::PolygonFill()
{
    // Room up front for the largest shape the route takes and the points of
    // a zoomed label's glyphs, so that a shape growing frame by frame (a
    // label under an easing zoom) never reallocates.
    constexpr auto largest = static_cast<std::size_t>(maxPixels);
    m_cells.reserve(largest + 2 * 160);
    m_mask.reserve(largest);
    m_points.reserve(4096);
    m_outlineEnds.reserve(256);
}

bool PolygonFill::bound(const Path& path, const cairo_matrix_t& m, bool anySides)
{
    if (!flatten(path, m) || !(anySides || m_slanted))
        return false;
    double minX = m_points[0].x, maxX = minX, minY = m_points[0].y, maxY = minY;
    for (const Point2& p : m_points) {
        if (!(std::abs(p.x) < farthest && std::abs(p.y) < farthest))
            return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The box's last column and row hold the largest coordinates, a whole
    // number of them included.
    m_left = static_cast<int>(std::floor(minX));
    m_top = static_cast<int>(std::floor(minY));
    m_width = static_cast<int>(std::floor(maxX)) + 1 - m_left;
    m_height = static_cast<int>(std::floor(maxY)) + 1 - m_top;
    return static_cast<double>(m_width) * m_height <= maxPixels;
}

void PolygonFill::accumulateAll()
{
    // Two spare cells a row take the area right of the last column, where
    // an edge on the box's right side puts it.
    m_rowCells = m_width + 2;
    const std::size_t cells = static_cast<std::size_t>(m_rowCells) * static_cast<std::size_t>(m_height);
    if (m_cells.size() < cells)
        m_cells.resize(cells, 0.0f);
    std::size_t first = 0;
    for (std::uint32_t end : m_outlineEnds) {
        for (std::size_t i = first; i < end; ++i) {
            const Point2& a = m_points[i];
            const Point2& b = m_points[i + 1 < end ? i + 1 : first];
            accumulate({ a.x - m_left, a.y - m_top }, { b.x - m_left, b.y - m_top });
        }
        first = end;
    }
}

bool PolygonFill::coverInto(const Path& devicePath, std::uint8_t* mask, std::size_t capacity, Coverage& out)
{
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    if (!bound(devicePath, identity, true))
        return false;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, m_width);
    if (stride <= 0 || static_cast<std::size_t>(stride) * static_cast<std::size_t>(m_height) > capacity)
        return false;
    accumulateAll();
    for (int y = 0; y < m_height; ++y) {
        Span span;
        coverRow(y, mask + static_cast<std::ptrdiff_t>(y) * stride, span);
    }
    out = { m_left, m_top, m_width, m_height, stride };
    return true;
}

bool PolygonFill::tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox)
{
    const std::optional<std::uint32_t> source = color.pixelKey();
    cairo_surface_t* target = cairo_get_target(cr);
    if (!source || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!bound(path, m, false))
        return false;
    accumulateAll();

    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    const int right = m_left + m_width, bottom = m_top + m_height;
    clipped = clipped && !MaskBlend::holds(clipBox, m_left, m_top, right, bottom);
    const bool direct = MaskBlend::directTarget(cr, target) && (!clipped || m_clip.read(cr, clipBox));
    if (direct) {
        if (m_mask.size() < static_cast<std::size_t>(m_width))
            m_mask.resize(static_cast<std::size_t>(m_width));
        cairo_surface_flush(target);
        unsigned char* pixels = cairo_image_surface_get_data(target);
        const int pixelStride = cairo_image_surface_get_stride(target);
        const int lo = std::max(0, -m_left), hi = std::min(m_width, surfaceWidth - m_left);
        for (int y = 0; y < m_height; ++y) {
            Span span;
            coverRow(y, m_mask.data(), span);
            const int py = m_top + y;
            const int from = std::max(span.from, lo), to = std::min(span.to, hi);
            if (!pixels || py < 0 || py >= surfaceHeight || from >= to)
                continue;
            auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(py) * pixelStride);
            // Columns a to b of the box, on the surface.
            auto lay = [&](int a, int b) {
                layRun(row + (m_left + a), m_mask.data() + a, b - a, span.solidFrom - a, span.solidTo - a, *source);
            };
            if (!clipped) {
                lay(from, to);
                continue;
            }
            // Under a clip, its blended middle and masked ends apart.
            const int solidFrom = std::clamp(span.solidFrom, from, to),
                      solidTo = std::clamp(span.solidTo, solidFrom, to);
            std::uint8_t* mask = m_mask.data();
            m_clip.lay(row, mask + from, py, m_left + from, m_left + solidFrom, false, *source);
            m_clip.lay(row, nullptr, py, m_left + solidFrom, m_left + solidTo, true, *source);
            m_clip.lay(row, mask + solidTo, py, m_left + solidTo, m_left + to, false, *source);
        }
        if (pixels) {
            const int x0 = std::max(0, m_left), y0 = std::max(0, m_top);
            const int x1 = std::min(surfaceWidth, right), y1 = std::min(surfaceHeight, bottom);
            if (x0 < x1 && y0 < y1)
                cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
        }
        return true;
    }

    // The same coverage as a mask of the whole box, which Cairo lays down
    // through the clip.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, m_width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(m_height);
    if (m_mask.size() < bytes)
        m_mask.resize(bytes);
    for (int y = 0; y < m_height; ++y) {
        Span span;
        coverRow(y, m_mask.data() + static_cast<std::ptrdiff_t>(y) * stride, span);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    CairoSurfacePtr mask(
        cairo_image_surface_create_for_data(m_mask.data(), CAIRO_FORMAT_A8, m_width, m_height, stride));
    cairo_mask_surface(cr, mask.get(), m_left, m_top);
    cairo_restore(cr);
    return true;
}

bool PolygonFill::flatten(const Path& path, const cairo_matrix_t& m)
{
    m_points.clear();
    m_outlineEnds.clear();
    m_outlineStart = 0;
    m_slanted = false;
    auto map = [&](gfx::Point p) { return Point2 { m.xx * p.x + m.xy * p.y + m.x0, m.yx * p.x + m.yy * p.y + m.y0 }; };
    // As Cairo's path: a line or curve with no current point starts one, and
    // after a close the next segment starts a new outline where it closed.
    bool current = false, open = false;
    gfx::Point at {}, start {};
    auto begin = [&](gfx::Point p) {
        endOutline();
        m_points.push_back(map(p));
        at = start = p;
        current = open = true;
    };
    auto reopen = [&] {
        if (!open)
            begin(at);
    };
    for (const auto& e : path.elements()) {
        switch (e.op) {
        case Path::Op::move:
            begin(e.p);
            break;
        case Path::Op::line:
            if (!current) {
                begin(e.p);
                break;
            }
            reopen();
            lineTo(map(e.p));
            at = e.p;
            break;
        case Path::Op::curve:
            if (!current)
                begin(e.c1);
            reopen();
            curveTo(map(at), map(e.c1), map(e.c2), map(e.p));
            at = e.p;
            break;
        case Path::Op::arc: {
            const double r = e.c1.x;
            double a1 = e.c2.x * degrees, a2 = e.c2.y * degrees;
            if (!(r > 0) || !std::isfinite(r) || !std::isfinite(a1) || !std::isfinite(a2))
                return false;
            // Cairo's arc runs up from the first angle to the second, or down
            // for a clockwise one, less than a turn more than it must.
            if (!e.clockwise && a2 < a1) {
                a2 = std::fmod(a2 - a1, 2 * M_PI);
                a2 += (a2 < 0 ? 2 * M_PI : 0) + a1;
            } else if (e.clockwise && a2 > a1) {
                a2 = std::fmod(a2 - a1, 2 * M_PI);
                a2 += (a2 > 0 ? -2 * M_PI : 0) + a1;
            }
            auto onArc = [&](double a) { return gfx::Point { e.p.x + r * std::cos(a), e.p.y + r * std::sin(a) }; };
            if (current) {
                reopen();
                lineTo(map(onArc(a1)));
            } else {
                begin(onArc(a1));
            }
            // Chords no more than `tolerance` inside the circle, at its
            // widest under the transform.
            const double scale = std::sqrt(std::max(m.xx * m.xx + m.yx * m.yx, m.xy * m.xy + m.yy * m.yy));
            const double rr = r * scale;
            const double step = rr > tolerance ? 2 * std::acos(1 - tolerance / rr) : M_PI / 2;
            const int n = static_cast<int>(std::min<double>(mostPieces, std::ceil(std::abs(a2 - a1) / step)));
            for (int k = 1; k <= n; ++k)
                lineTo(map(onArc(a1 + (a2 - a1) * k / n)));
            at = onArc(a2);
            break;
        }
        case Path::Op::close:
            if (open) {
                endOutline();
                open = false;
                at = start;
            }
            break;
        }
    }
    endOutline();
    return !m_outlineEnds.empty();
}

void PolygonFill::lineTo(Point2 p) { m_points.push_back(p); }

void PolygonFill::curveTo(Point2 p0, Point2 p1, Point2 p2, Point2 p3)
{
    // Pieces enough that none strays past the tolerance: a cubic's chords
    // stray at most 3/4 of its largest second difference over n².
    const double ddx = std::max(std::abs(p0.x - 2 * p1.x + p2.x), std::abs(p1.x - 2 * p2.x + p3.x));
    const double ddy = std::max(std::abs(p0.y - 2 * p1.y + p2.y), std::abs(p1.y - 2 * p2.y + p3.y));
    const double dd = std::sqrt(ddx * ddx + ddy * ddy);
    const int n = static_cast<int>(std::clamp(std::ceil(std::sqrt(0.75 * dd / tolerance)), 1.0, double { mostPieces }));
    for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        m_points.push_back({ a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y });
    }
    m_points.push_back(p3);
}

void PolygonFill::endOutline()
{
    const std::size_t end = m_points.size();
    if (end - m_outlineStart < 2) {
        m_points.resize(m_outlineStart);
        return;
    }
    for (std::size_t i = m_outlineStart; i < end && !m_slanted; ++i) {
        const Point2& a = m_points[i];
        const Point2& b = m_points[i + 1 < end ? i + 1 : m_outlineStart];
        m_slanted = a.x != b.x && a.y != b.y;
    }
    m_outlineEnds.push_back(static_cast<std::uint32_t>(end));
    m_outlineStart = end;
}

void PolygonFill::accumulate(Point2 a, Point2 b)
{
    if (a.y == b.y)
        return;
    // Down the edge a row at a time: the cells it crosses take the area
    // between it and their right side, signed by its direction, and the cell
    // past it the rest of the row's share, so that a row's running sum is
    // the winding-weighted area each pixel holds.
    const double dir = a.y < b.y ? 1 : -1;
    const Point2 p0 = a.y < b.y ? a : b, p1 = a.y < b.y ? b : a;
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = p0.x;
    const int yEnd = std::min(m_height, static_cast<int>(std::ceil(p1.y)));
    for (int y = static_cast<int>(p0.y); y < yEnd; ++y) {
        float* row = m_cells.data() + static_cast<std::ptrdiff_t>(y) * m_rowCells;
        const double dy = std::min(y + 1.0, p1.y) - std::max(static_cast<double>(y), p0.y);
        // Stepping down the edge may stray by a rounding past the box's
        // sides, which its points never pass.
        const double xNext = std::clamp(x + dxdy * dy, 0.0, static_cast<double>(m_width));
        const double d = dy * dir;
        const double x0 = std::min(x, xNext), x1 = std::max(x, xNext);
        const double x0Floor = std::floor(x0), x1Ceil = std::ceil(x1);
        const int x0i = static_cast<int>(x0Floor), x1i = static_cast<int>(x1Ceil);
        if (x1i <= x0i + 1) {
            const double mid = 0.5 * (x + xNext) - x0Floor;
            row[x0i] += static_cast<float>(d - d * mid);
            row[x0i + 1] += static_cast<float>(d * mid);
        } else {
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0Floor;
            const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
            const double x1f = x1 - x1Ceil + 1;
            const double am = 0.5 * s * x1f * x1f;
            row[x0i] += static_cast<float>(d * a0);
            if (x1i == x0i + 2) {
                row[x0i + 1] += static_cast<float>(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - x0f);
                row[x0i + 1] += static_cast<float>(d * (a1 - a0));
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    row[xi] += static_cast<float>(d * s);
                const double a2 = a1 + (x1i - x0i - 3) * s;
                row[x1i - 1] += static_cast<float>(d * (1 - a2 - am));
            }
            row[x1i] += static_cast<float>(d * am);
        }
        x = xNext;
    }
}

void PolygonFill::coverRow(int y, std::uint8_t* out, Span& span)
{
    float* row = m_cells.data() + static_cast<std::ptrdiff_t>(y) * m_rowCells;
    float sum = 0;
    std::uint8_t v = 0;
    span = Span { m_width, 0, 0, 0 };
    for (int x = 0; x < m_width;) {
        const int end = std::min(m_width, x + 8);
        // Cells no edge touched leave the sum, and the coverage, as they
        // find it: between a shape's sides most of a row is such cells.
        std::uint64_t bits[4] {};
        if (end - x == 8)
            std::memcpy(bits, row + x, sizeof bits);
        if (end - x == 8 && (bits[0] | bits[1] | bits[2] | bits[3]) == 0) {
            std::memset(out + x, v, 8);
            if (v != 0) {
                span.from = std::min(span.from, x);
                span.to = end;
            }
            if (v == 255 && (span.solidTo == x || span.solidFrom == span.solidTo)) {
                span.solidFrom = span.solidTo == x ? span.solidFrom : x;
                span.solidTo = end;
            }
        } else {
            for (int i = x; i < end; ++i) {
                sum += row[i];
                row[i] = 0;
                v = static_cast<std::uint8_t>(std::min(std::abs(sum), 1.0f) * 255.0f + 0.5f);
                out[i] = v;
                if (v != 0) {
                    span.from = std::min(span.from, i);
                    span.to = i + 1;
                }
            }
        }
        x = end;
    }
    row[m_width] = row[m_width + 1] = 0;
}

} // namespace gfx
