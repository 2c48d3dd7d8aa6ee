#include "Gfx/Cairo/BoxFill.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {
    // Solid runs shorter than this blend with their row's edges at once.
    constexpr int shortSolid = 32;

    bool near(double a, double b, double scale) { return std::abs(a - b) <= 1e-9 * std::max(1.0, scale); }

    bool near(Point a, Point b, double scale) { return near(a.x, b.x, scale) && near(a.y, b.y, scale); }

    bool sameElements(const Path& path, const Path& expected, double scale)
    {
        const auto& e = path.elements();
        const auto& x = expected.elements();
        if (e.size() != x.size())
            return false;
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i].op != x[i].op || !near(e[i].p, x[i].p, scale) || !near(e[i].c1, x[i].c1, scale)
                || !near(e[i].c2, x[i].c2, scale))
                return false;
        return true;
    }

    inline std::uint8_t coverageByte(double c)
    {
        return c >= 1 ? 255 : c <= 0 ? 0 : static_cast<std::uint8_t>(c * 255 + 0.5);
    }

    // How much of the pixel [a − ½, a + ½] lies within [−half, half].
    inline double overlap(double a, double half)
    {
        return std::clamp(std::min(a + 0.5, half) - std::max(a - 0.5, -half), 0.0, 1.0);
    }

}

BoxFill::BoxFill()
{
    // Room enough up front that drawing does not allocate: the rows of
    // the shapes a wall fills are far narrower, and their points fewer.
    m_mask.resize(16 * 1024);
    const Path::Element blank[16] = {};
    m_expected.assign(blank, std::size(blank));
    m_expected.clear();
    m_piece.assign(blank, std::size(blank));
    m_piece.clear();
    m_pieces.reserve(maxPieces);
}

bool BoxFill::boxOf(const Path& path, Box& out)
{
    Path& expected = m_expected;
    expected.clear();
    const auto& e = path.elements();
    // One arc turning all the way round, closed or not.
    if ((e.size() == 1 || (e.size() == 2 && e[1].op == Path::Op::close)) && e[0].op == Path::Op::arc) {
        // Cairo draws nothing of an arc whose end lies behind its start.
        const double r = e[0].c1.x, turn = (e[0].c2.y - e[0].c2.x) * (e[0].clockwise ? -1 : 1);
        if (!(r > 0) || !(turn >= 360 - 1e-9))
            return false;
        out = { e[0].p.x, e[0].p.y, r, r, r, r };
        return true;
    }
    if (e.size() < 5 || e[0].op != Path::Op::move || e.back().op != Path::Op::close)
        return false;
    // The shapes `Path` builds, read back from their points and built again
    // to compare, element by element.
    Box box;
    if (e.size() == 6 && e[1].op == Path::Op::curve) {
        const double cx = (e[0].p.x + e[2].p.x) / 2, rx = (e[0].p.x - e[2].p.x) / 2;
        const double cy = e[0].p.y, ry = e[1].p.y - cy;
        if (!(rx > 0) || !(ry > 0))
            return false;
        expected.appendOval({ cx - rx, cy - ry, 2 * rx, 2 * ry });
        box = { cx, cy, rx, ry, rx, ry };
    } else if (e.size() == 10 && e[2].op == Path::Op::curve) {
        const double x0 = e[6].p.x, y0 = e[0].p.y, x1 = e[2].p.x, y1 = e[4].p.y;
        const double rx = e[0].p.x - x0, ry = e[2].p.y - y0;
        if (!(x1 > x0) || !(y1 > y0) || !(rx > 0) || !(ry > 0))
            return false;
        expected.appendRoundedRect({ x0, y0, x1 - x0, y1 - y0 }, rx, ry);
        box = { (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, rx, ry };
    } else {
        return false;
    }
    if (!sameElements(path, expected, std::abs(box.cx) + std::abs(box.cy) + box.halfWidth + box.halfHeight))
        return false;
    out = box;
    return true;
}

double BoxFill::coverage(double vx, double vy) const
{
    const double ax = std::abs(vx), ay = std::abs(vy);
    if (m_rx > 0) {
        const double qx = ax - m_straightX, qy = ay - m_straightY;
        if (qx >= 0 && qy >= 0) {
            double dist;
            if (m_round) {
                dist = std::sqrt(qx * qx + qy * qy) - m_rx;
            } else {
                // The distance to the edge to first order: how far the
                // normalised radius is from 1, over its gradient.
                const double u = qx / m_rx, v = qy / m_ry;
                const double g = std::sqrt(u * u + v * v);
                const double slope = std::sqrt(u * u / (m_rx * m_rx) + v * v / (m_ry * m_ry));
                dist = slope > 0 ? (g - 1) * g / slope : -m_rx;
            }
            return 0.5 - m_shift - dist;
        }
    }
    return overlap(ax, m_halfWidth) * overlap(ay, m_halfHeight);
}

void BoxFill::coverRow(std::uint8_t* row, int py, int& from, int& to, int& solidFrom, int& solidTo) const
{
    const double vy = py + 0.5 - m_cy, ay = std::abs(vy);
    from = to = solidFrom = solidTo = 0;
    if (ay >= m_halfHeight + 0.5)
        return;
    // Pixels whose centres lie past `outer` from the middle take no ink,
    // those within `inner` all of it. A circular corner's are the circles
    // half a pixel either side of its edge; an elliptical corner's offset
    // curves are no ellipses, so there the outer one is a pixel out and the
    // inner one a shrunk copy on which the distance is at least a pixel.
    double outer = m_halfWidth + 0.5, inner = ay <= m_halfHeight - 0.5 ? m_halfWidth - 0.5 : -1;
    const double qy = ay - m_straightY;
    if (m_rx > 0 && qy > 0) {
        double outA, outB, inA, inB;
        if (m_round) {
            outA = outB = m_rx + 0.5 - m_shift;
            inA = inB = m_rx - 0.5 - m_shift;
        } else {
            const double shrink = 1 - 1 / std::min(m_rx, m_ry);
            outA = m_rx + 1, outB = m_ry + 1;
            inA = m_rx * shrink, inB = m_ry * shrink;
        }
        if (qy >= outB)
            return;
        outer = m_straightX + outA * std::sqrt(1 - qy * qy / (outB * outB));
        inner = inA > 0 && qy < inB ? m_straightX + inA * std::sqrt(1 - qy * qy / (inB * inB)) : -1;
    }
    from = std::max(m_left, static_cast<int>(std::floor(m_cx - outer - 0.5)));
    to = std::min(m_right, static_cast<int>(std::ceil(m_cx + outer - 0.5)) + 1);
    if (from >= to)
        return;
    solidFrom = solidTo = to;
    if (inner >= 0) {
        solidFrom = std::clamp(static_cast<int>(std::ceil(m_cx - inner - 0.5)), from, to);
        solidTo = std::clamp(static_cast<int>(std::floor(m_cx + inner - 0.5)) + 1, solidFrom, to);
    }
    // `coverage`, with what the row shares worked out once.
    const bool corners = m_rx > 0 && qy >= 0;
    const double rowShare = overlap(ay, m_halfHeight), qy2 = qy * qy;
    auto cover = [&](int px) {
        const double ax = std::abs(px + 0.5 - m_cx);
        if (corners) {
            const double qx = ax - m_straightX;
            if (qx >= 0) {
                if (m_round)
                    return coverageByte(0.5 - m_shift - (std::sqrt(qx * qx + qy2) - m_rx));
                return coverageByte(coverage(px + 0.5 - m_cx, vy));
            }
        }
        return coverageByte(overlap(ax, m_halfWidth) * rowShare);
    };
    for (int px = from; px < solidFrom; ++px)
        row[px - m_left] = cover(px);
    for (int px = solidTo; px < to; ++px)
        row[px - m_left] = cover(px);
}

void BoxFill::lay(std::uint32_t* out, std::uint8_t* row, int py, int from, int to, bool solid)
{
    auto blend = [&](int lo, int hi) {
        if (solid)
            MaskBlend::solid(out + lo, hi - lo, m_source);
        else
            MaskBlend::over(out + lo, row + (lo - m_left), hi - lo, m_source);
    };
    if (!m_clipped) {
        if (from < to)
            blend(from, to);
        return;
    }
    m_clip.lay(out, row + (from - m_left), py, from, to, solid, m_source);
}

bool BoxFill::fillable(cairo_t* cr, Color color, cairo_matrix_t& m)
{
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0)
        return false;
    std::optional<std::uint32_t> source = color.pixelKey();
    if (!source || cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    m_source = *source;
    return true;
}

bool BoxFill::tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox)
{
    Box box;
    cairo_matrix_t m;
    if (!boxOf(path, box) || !fillable(cr, color, m) || !place(m, box))
        return false;
    return layDown(cr, color, clipped, clipBox);
}

bool BoxFill::tryFillEach(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox)
{
    const auto& e = path.elements();
    m_pieces.clear();
    for (std::size_t i = 0; i < e.size();) {
        // Each piece from a move to its close: an arc would join on to the
        // piece before it, as Cairo draws one from the current point.
        if (e[i].op != Path::Op::move)
            return false;
        std::size_t end = i + 1;
        while (
            end < e.size() && e[end].op != Path::Op::close && e[end].op != Path::Op::move && e[end].op != Path::Op::arc)
            ++end;
        if (end == e.size() || e[end].op != Path::Op::close || m_pieces.size() == maxPieces)
            return false;
        ++end;
        m_piece.assign(e.data() + i, end - i);
        Piece piece;
        if (!boxOf(m_piece, piece.box))
            return false;
        m_pieces.push_back(piece);
        i = end;
    }
    cairo_matrix_t m;
    if (m_pieces.size() < 2 || !fillable(cr, color, m))
        return false;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        Piece& piece = m_pieces[i];
        if (!place(m, piece.box))
            return false;
        piece.ink = inkBox();
        for (std::size_t j = 0; j < i; ++j) {
            const InkBox& a = piece.ink;
            const InkBox& b = m_pieces[j].ink;
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                return false;
        }
    }
    for (const Piece& piece : m_pieces) {
        place(m, piece.box);
        if (!layDown(cr, color, clipped, clipBox))
            return false;
    }
    return true;
}

bool BoxFill::coverInto(const cairo_matrix_t& m, const Rect& cell, double radius, std::uint8_t* mask, int stride,
    int left, int top, int width, int height)
{
    // The very box a fill of the cell's path would place.
    m_piece.clear();
    m_piece.appendRoundedRect(cell, radius, radius);
    Box box;
    if (m.xy != 0 || m.yx != 0 || !boxOf(m_piece, box) || !place(m, box))
        return false;
    const InkBox ink = inkBox();
    m_left = std::max(left, ink.left);
    m_right = std::min(left + width, ink.right);
    if (m_left >= m_right)
        return true;
    if (m_mask.size() < static_cast<std::size_t>(m_right - m_left))
        m_mask.resize(static_cast<std::size_t>(m_right - m_left));
    for (int py = std::max(top, ink.top); py < std::min(top + height, ink.bottom); ++py) {
        int from = 0, to = 0, solidFrom = 0, solidTo = 0;
        coverRow(m_mask.data(), py, from, to, solidFrom, solidTo);
        std::uint8_t* out = mask + static_cast<std::ptrdiff_t>(py - top) * stride;
        for (int px = from; px < to; ++px) {
            const bool solid = px >= solidFrom && px < solidTo;
            std::uint8_t& byte = out[px - left];
            byte = std::max(byte, solid ? std::uint8_t { 255 } : m_mask[static_cast<std::size_t>(px - m_left)]);
        }
        std::fill_n(m_mask.begin(), m_right - m_left, std::uint8_t { 0 });
    }
    return true;
}

bool BoxFill::place(const cairo_matrix_t& m, const Box& box)
{
    m_cx = m.xx * box.cx + m.x0;
    m_cy = m.yy * box.cy + m.y0;
    m_halfWidth = std::abs(m.xx) * box.halfWidth;
    m_halfHeight = std::abs(m.yy) * box.halfHeight;
    m_rx = std::abs(m.xx) * box.rx;
    m_ry = std::abs(m.yy) * box.ry;
    m_straightX = std::max(0.0, m_halfWidth - m_rx);
    m_straightY = std::max(0.0, m_halfHeight - m_ry);
    const double limit = m_straightX == 0 && m_straightY == 0 ? maxOvalPixels : maxBoxPixels;
    if (!(4 * m_halfWidth * m_halfHeight <= limit) || !(std::min(m_rx, m_ry) >= minRadius) || !std::isfinite(m_cx)
        || !std::isfinite(m_cy) || std::abs(m_cx) > 1 << 24 || std::abs(m_cy) > 1 << 24)
        return false;
    m_round = std::abs(m_rx - m_ry) <= 1e-9 * m_rx;
    m_shift = 0;
    if (m_rx > 0) {
        // A ramp centred on a curved edge inks π/12 of a pixel more than
        // the shape holds, whatever its size (the corners turn once round
        // in all); spread over the corners' length that is 1/(24 r) on a
        // circle, which keeps a dot of a few pixels from looking bolder.
        const double corners
            = m_round ? 2 * M_PI * m_rx : M_PI * (3 * (m_rx + m_ry) - std::sqrt((3 * m_rx + m_ry) * (m_rx + 3 * m_ry)));
        m_shift = M_PI / 12 / corners;
    }
    return true;
}

BoxFill::InkBox BoxFill::inkBox() const
{
    return { static_cast<int>(std::floor(m_cx - m_halfWidth - 1)),
        static_cast<int>(std::floor(m_cy - m_halfHeight - 1)), static_cast<int>(std::ceil(m_cx + m_halfWidth + 1)) + 1,
        static_cast<int>(std::ceil(m_cy + m_halfHeight + 1)) + 1 };
}

bool BoxFill::layDown(cairo_t* cr, Color color, bool clipped, const Rect* clipBox)
{
    cairo_surface_t* target = cairo_get_target(cr);
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    const InkBox ink = inkBox();
    const int left = std::max(0, ink.left), top = std::max(0, ink.top);
    const int right = std::min(surfaceWidth, ink.right), bottom = std::min(surfaceHeight, ink.bottom);
    if (left >= right || top >= bottom)
        return true;
    m_left = left;
    m_right = right;
    const int w = right - left, h = bottom - top;

    clipped = clipped && !MaskBlend::holds(clipBox, left, top, right, bottom);
    const bool direct = MaskBlend::directTarget(cr, target) && (!clipped || m_clip.read(cr, clipBox));
    if (direct) {
        // One row of coverage at a time, laid straight down.
        m_clipped = clipped;
        if (m_mask.size() < static_cast<std::size_t>(w))
            m_mask.resize(static_cast<std::size_t>(w));
        cairo_surface_flush(target);
        unsigned char* pixels = cairo_image_surface_get_data(target);
        const int pixelStride = cairo_image_surface_get_stride(target);
        if (!pixels)
            return false;
        std::uint8_t* row = m_mask.data();
        for (int py = top; py < bottom; ++py) {
            int from = 0, to = 0, solidFrom = 0, solidTo = 0;
            coverRow(row, py, from, to, solidFrom, solidTo);
            if (from >= to)
                continue;
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(py) * pixelStride);
            // A short solid middle goes with its edges in one blend, which
            // lays full coverage as `solid` does.
            if (solidTo - solidFrom < shortSolid) {
                std::fill(row + (solidFrom - left), row + (solidTo - left), std::uint8_t { 255 });
                lay(out, row, py, from, to, false);
                if (clipped)
                    std::fill(row + (from - left), row + (to - left), std::uint8_t { 0 });
                continue;
            }
            lay(out, row, py, from, solidFrom, false);
            lay(out, row, py, solidFrom, solidTo, true);
            lay(out, row, py, solidTo, to, false);
            if (clipped) {
                std::fill(row + (from - left), row + (solidFrom - left), std::uint8_t { 0 });
                std::fill(row + (solidTo - left), row + (to - left), std::uint8_t { 0 });
            }
        }
        cairo_surface_mark_dirty_rectangle(target, left, top, w, h);
        return true;
    }

    // The same coverage as a mask of the whole box, which Cairo lays down
    // through the clip.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    // Grown with headroom, so a shape that swells a little from frame to
    // frame does not reallocate each time.
    if (m_mask.size() < bytes)
        m_mask.resize(std::max(bytes * 2, m_mask.size() * 2));
    for (int py = top; py < bottom; ++py) {
        std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(py - top) * stride;
        int from = 0, to = 0, solidFrom = 0, solidTo = 0;
        coverRow(row, py, from, to, solidFrom, solidTo);
        if (solidFrom < solidTo)
            std::fill(row + (solidFrom - left), row + (solidTo - left), std::uint8_t { 255 });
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

} // namespace gfx
