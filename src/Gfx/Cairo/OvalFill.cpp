#include "Gfx/Cairo/OvalFill.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    bool near(double a, double b, double scale) { return std::abs(a - b) <= 1e-9 * std::max(1.0, scale); }

    bool near(Point a, Point b, double scale) { return near(a.x, b.x, scale) && near(a.y, b.y, scale); }

    bool directTarget(cairo_t* cr, cairo_surface_t* target)
    {
        cairo_format_t f = cairo_image_surface_get_format(target);
        double dx = 0, dy = 0, sx = 1, sy = 1;
        cairo_surface_get_device_offset(target, &dx, &dy);
        cairo_surface_get_device_scale(target, &sx, &sy);
        return (f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24) && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER
            && dx == 0 && dy == 0 && sx == 1 && sy == 1;
    }

    inline std::uint8_t coverageByte(double c)
    {
        return c >= 1 ? 255 : c <= 0 ? 0 : static_cast<std::uint8_t>(c * 255 + 0.5);
    }
}

bool OvalFill::ovalOf(const Path& path, Oval& out)
{
    const auto& e = path.elements();
    // One arc turning all the way round, closed or not.
    if ((e.size() == 1 || (e.size() == 2 && e[1].op == Path::Op::close)) && e[0].op == Path::Op::arc) {
        // Cairo draws nothing of an arc whose end lies behind its start.
        const double r = e[0].c1.x, turn = (e[0].c2.y - e[0].c2.x) * (e[0].clockwise ? -1 : 1);
        if (!(r > 0) || !(turn >= 360 - 1e-9))
            return false;
        out = { e[0].p.x, e[0].p.y, r, r };
        return true;
    }
    // `Path::oval`: a move and four quarter curves, closed, built back here
    // from its extreme points and compared element by element.
    if (e.size() != 6 || e[0].op != Path::Op::move || e[5].op != Path::Op::close)
        return false;
    for (int i = 1; i <= 4; ++i)
        if (e[static_cast<std::size_t>(i)].op != Path::Op::curve)
            return false;
    const double cx = (e[0].p.x + e[2].p.x) / 2, rx = (e[0].p.x - e[2].p.x) / 2;
    const double cy = e[0].p.y, ry = e[1].p.y - cy;
    if (!(rx > 0) || !(ry > 0))
        return false;
    Path expected;
    expected.appendOval({ cx - rx, cy - ry, 2 * rx, 2 * ry });
    const double scale = std::abs(cx) + std::abs(cy) + rx + ry;
    const auto& x = expected.elements();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].op != x[i].op || !near(e[i].p, x[i].p, scale) || !near(e[i].c1, x[i].c1, scale)
            || !near(e[i].c2, x[i].c2, scale))
            return false;
    out = { cx, cy, rx, ry };
    return true;
}

void OvalFill::coverRow(std::uint8_t* row, int left, int py, int& from, int& to) const
{
    const double vy = py + 0.5 - m_cy;
    const double a = m_rx, b = m_ry, shift = m_shift;
    // Pixels whose centres lie outside the outer oval take no ink, inside
    // the inner one all of it. For a circle these are the circles half a
    // pixel either side of the edge; an ellipse's offset curves are no
    // ellipses, so there the outer one is a pixel out and the inner one a
    // shrunk copy on which the distance is at least a pixel.
    const double outA = m_round ? a + 0.5 - shift : a + 1, outB = m_round ? b + 0.5 - shift : b + 1;
    const double shrink = m_round ? 0 : 1 - 1 / std::min(a, b);
    const double inA = m_round ? a - 0.5 - shift : a * shrink, inB = m_round ? b - 0.5 - shift : b * shrink;
    from = to = 0;
    const double o = 1 - (vy * vy) / (outB * outB);
    if (o <= 0)
        return;
    const double xo = outA * std::sqrt(o);
    from = std::max(m_boxLeft, static_cast<int>(std::floor(m_cx - xo - 0.5)));
    to = std::min(m_boxRight, static_cast<int>(std::ceil(m_cx + xo - 0.5)) + 1);
    if (from >= to)
        return;
    int innerFrom = to, innerTo = to;
    if (inA > 0 && inB > 0 && vy * vy < inB * inB) {
        const double xi = inA * std::sqrt(1 - (vy * vy) / (inB * inB));
        innerFrom = std::clamp(static_cast<int>(std::ceil(m_cx - xi - 0.5)), from, to);
        innerTo = std::clamp(static_cast<int>(std::floor(m_cx + xi - 0.5)) + 1, innerFrom, to);
    }
    auto edge = [&](int px) {
        const double vx = px + 0.5 - m_cx;
        double dist;
        if (m_round) {
            dist = std::sqrt(vx * vx + vy * vy) - a;
        } else {
            // The distance to the edge to first order: how far the
            // normalised radius is from 1, over its gradient.
            const double u = vx / a, v = vy / b;
            const double g = std::sqrt(u * u + v * v), slope = std::sqrt(u * u / (a * a) + v * v / (b * b));
            dist = slope > 0 ? (g - 1) * g / slope : -a;
        }
        row[px - left] = coverageByte(0.5 - shift - dist);
    };
    for (int px = from; px < innerFrom; ++px)
        edge(px);
    std::fill(row + (innerFrom - left), row + (innerTo - left), std::uint8_t { 255 });
    for (int px = innerTo; px < to; ++px)
        edge(px);
}

bool OvalFill::tryFill(cairo_t* cr, const Path& path, Color color, bool clipped)
{
    Oval oval;
    if (!ovalOf(path, oval))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0)
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    std::optional<std::uint32_t> source = color.pixelKey();
    if (!source || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    m_cx = m.xx * oval.cx + m.x0;
    m_cy = m.yy * oval.cy + m.y0;
    m_rx = std::abs(m.xx) * oval.rx;
    m_ry = std::abs(m.yy) * oval.ry;
    if (!(std::min(m_rx, m_ry) >= minRadius && std::max(m_rx, m_ry) <= maxRadius) || !std::isfinite(m_cx)
        || !std::isfinite(m_cy) || std::abs(m_cx) > 1 << 24 || std::abs(m_cy) > 1 << 24)
        return false;
    m_round = std::abs(m_rx - m_ry) <= 1e-9 * m_rx;
    // A ramp centred on a curved edge inks π/12 of a pixel more than the
    // oval holds, whatever its size (the edge turns once round); spread
    // over the perimeter that is a shift of 1/(24 r) on a circle, which
    // keeps a dot of a few pixels from looking bolder than Cairo's.
    const double perimeter
        = m_round ? 2 * M_PI * m_rx : M_PI * (3 * (m_rx + m_ry) - std::sqrt((3 * m_rx + m_ry) * (m_rx + 3 * m_ry)));
    m_shift = M_PI / 12 / perimeter;

    const double reachX = m_round ? m_rx + 0.5 : m_rx + 1, reachY = m_round ? m_ry + 0.5 : m_ry + 1;
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    const int left = std::max(0, static_cast<int>(std::floor(m_cx - reachX)));
    const int top = std::max(0, static_cast<int>(std::floor(m_cy - reachY)));
    const int right = std::min(surfaceWidth, static_cast<int>(std::ceil(m_cx + reachX)) + 1);
    const int bottom = std::min(surfaceHeight, static_cast<int>(std::ceil(m_cy + reachY)) + 1);
    if (left >= right || top >= bottom)
        return true;
    m_boxLeft = left;
    m_boxRight = right;
    const int w = right - left, h = bottom - top;

    const bool direct = directTarget(cr, target) && (!clipped || clipOnPixels(cr));
    if (direct) {
        // One row of coverage at a time, laid straight down.
        if (m_mask.size() < static_cast<std::size_t>(w))
            m_mask.resize(static_cast<std::size_t>(w));
        cairo_surface_flush(target);
        unsigned char* pixels = cairo_image_surface_get_data(target);
        const int pixelStride = cairo_image_surface_get_stride(target);
        if (!pixels)
            return false;
        std::uint8_t* row = m_mask.data();
        for (int py = top; py < bottom; ++py) {
            int from = 0, to = 0;
            coverRow(row, left, py, from, to);
            if (from >= to)
                continue;
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(py) * pixelStride);
            if (!clipped) {
                MaskBlend::over(out + from, row + (from - left), to - from, *source);
                continue;
            }
            // Under a clip, only the parts of the row inside its boxes.
            for (std::size_t i = 0; i < m_clip.size(); i += 4) {
                const int* box = &m_clip[i];
                if (py < box[1] || py >= box[1] + box[3])
                    continue;
                const int lo = std::max(from, box[0]), hi = std::min(to, box[0] + box[2]);
                if (lo < hi)
                    MaskBlend::over(out + lo, row + (lo - left), hi - lo, *source);
            }
            std::fill(row + (from - left), row + (to - left), std::uint8_t { 0 });
        }
        cairo_surface_mark_dirty_rectangle(target, left, top, w, h);
        return true;
    }

    // The same coverage as a mask of the whole box, which Cairo lays down
    // through the clip.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (m_mask.size() < bytes)
        m_mask.resize(bytes);
    for (int py = top; py < bottom; ++py) {
        int from = 0, to = 0;
        coverRow(m_mask.data() + static_cast<std::ptrdiff_t>(py - top) * stride, left, py, from, to);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    CairoSurfacePtr mask(cairo_image_surface_create_for_data(m_mask.data(), CAIRO_FORMAT_A8, w, h, stride));
    cairo_mask_surface(cr, mask.get(), left, top);
    cairo_restore(cr);
    std::fill_n(m_mask.begin(), bytes, std::uint8_t { 0 });
    return true;
}

bool OvalFill::clipOnPixels(cairo_t* cr)
{
    // Cairo blends a mask a step differently under some clips; a clip of
    // whole pixels is applied here instead, so the bytes are those of the
    // same fill unclipped, and a partial repaint matches a whole one.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    m_clip.clear();
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width)
            && r.height == std::floor(r.height) && std::abs(r.x) < 1 << 20 && std::abs(r.y) < 1 << 20
            && r.width < 1 << 20 && r.height < 1 << 20;
        if (whole)
            m_clip.insert(m_clip.end(),
                { static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                    static_cast<int>(r.height) });
    }
    cairo_rectangle_list_destroy(list);
    return whole;
}

} // namespace gfx
