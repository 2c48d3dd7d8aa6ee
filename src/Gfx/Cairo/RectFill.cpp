#include "Gfx/Cairo/RectFill.hpp"

#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    // Cairo's fixed point: 256ths, rounded to the nearest, halves to even.
    inline double fixedOf(double v) { return std::nearbyint(v * 256); }

    constexpr double farthest = 1 << 28; // in 256ths: a million pixels out
}

RectFill::RectFill()
{
    // Room up front, so that drawing does not allocate: the boxes' rows on
    // the widest screen, and the most boxes a clip of a few boxes makes.
    m_boxes.reserve(maxBoxes);
    m_cut.reserve(4 * maxBoxes);
    m_edges.reserve(8 * maxBoxes);
    m_mask.resize(8192);
}

bool RectFill::fillable(cairo_t* cr, Color color)
{
    const std::optional<std::uint32_t> source = color.pixelKey();
    cairo_surface_t* target = cairo_get_target(cr);
    if (!source || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || !MaskBlend::directTarget(cr, target))
        return false;
    m_source = *source;
    m_opaque = (*source >> 24) == 255;
    return true;
}

bool RectFill::add(double x0, double y0, double x1, double y1)
{
    if (!(std::abs(x0) < farthest && std::abs(y0) < farthest && std::abs(x1) < farthest && std::abs(y1) < farthest))
        return false;
    Box b { static_cast<int>(std::min(x0, x1)), static_cast<int>(std::min(y0, y1)), static_cast<int>(std::max(x0, x1)),
        static_cast<int>(std::max(y0, y1)) };
    // An empty box inks nothing, in Cairo as here.
    if (b.left < b.right && b.top < b.bottom)
        m_boxes.push_back(b);
    return true;
}

bool RectFill::tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox)
{
    const auto& e = path.elements();
    if (e.empty() || e.size() % 5 != 0 || e.size() / 5 > maxBoxes)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !fillable(cr, color))
        return false;
    m_boxes.clear();
    for (std::size_t i = 0; i < e.size(); i += 5) {
        const Path::Element* p = &e[i];
        if (p[0].op != Path::Op::move || p[1].op != Path::Op::line || p[2].op != Path::Op::line
            || p[3].op != Path::Op::line || p[4].op != Path::Op::close)
            return false;
        const Point a = p[0].p, b = p[1].p, c = p[2].p, d = p[3].p;
        const bool across = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
        const bool down = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
        if (!across && !down)
            return false;
        // Each corner to the device as Cairo maps a point, then to 256ths.
        if (!add(fixedOf(m.xx * a.x + m.x0), fixedOf(m.yy * a.y + m.y0), fixedOf(m.xx * c.x + m.x0),
                fixedOf(m.yy * c.y + m.y0)))
            return false;
    }
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const Box &p = m_boxes[i], &q = m_boxes[j];
            if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
                return false;
        }
    return layDown(cr, clipped, clipBox);
}

bool RectFill::tryFillRect(cairo_t* cr, const Rect& r, Color color, bool clipped, const Rect* clipBox)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !fillable(cr, color))
        return false;
    m_boxes.clear();
    // Cairo's rectangle is a move and relative lines: the far corner is the
    // near one plus the size, each rounded on its own.
    const double x0 = fixedOf(m.xx * r.x + m.x0), y0 = fixedOf(m.yy * r.y + m.y0);
    if (!add(x0, y0, x0 + fixedOf(m.xx * r.width), y0 + fixedOf(m.yy * r.height)))
        return false;
    return layDown(cr, clipped, clipBox);
}

void RectFill::layRun(std::uint32_t* row, int from, int to, int value)
{
    // Cairo's byte for the sum: a 256th of it, the whole pixel 255.
    const int c = value >> 8;
    const int cover = std::clamp(c - (c >> 8), 0, 255);
    if (from >= to || cover == 0)
        return;
    if (cover == 255) {
        MaskBlend::solid(row + from, to - from, m_source);
        return;
    }
    const auto n = static_cast<std::size_t>(to - from);
    if (m_mask.size() < n)
        m_mask.resize(n);
    std::fill_n(m_mask.begin(), n, static_cast<std::uint8_t>(cover));
    if (m_opaque)
        MaskBlend::lerp(row + from, m_mask.data(), to - from, m_source);
    else
        MaskBlend::over(row + from, m_mask.data(), to - from, m_source);
}

void RectFill::layBox(unsigned char* pixels, int pixelStride, const Box& b)
{
    // One box: the sums the edges make, row by row, without the edges: its
    // side columns' shares and a middle it covers whole.
    const int x1 = b.left >> 8, x2 = b.right >> 8, lf = b.left & 255, rf = b.right & 255;
    for (int y = b.top >> 8; y <= (b.bottom - 1) >> 8; ++y) {
        const int height = std::min(b.bottom, (y + 1) * 256) - std::max(b.top, y * 256);
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pixelStride);
        if (x1 == x2) {
            layRun(row, x1, x1 + 1, (b.right - b.left) * height);
            continue;
        }
        // A side on a pixel's edge leaves that column whole: one run with
        // the middle.
        if (lf != 0)
            layRun(row, x1, x1 + 1, (256 - lf) * height);
        layRun(row, lf != 0 ? x1 + 1 : x1, x2, 256 * height);
        if (rf != 0)
            layRun(row, x2, x2 + 1, rf * height);
    }
}

bool RectFill::layDown(cairo_t* cr, bool clipped, const Rect* clipBox)
{
    if (m_boxes.empty())
        return true;
    cairo_surface_t* target = cairo_get_target(cr);
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    // The surface, and the clip, cut the boxes.
    m_cut.clear();
    auto cut = [&](Box b, int l, int t, int r, int bt) {
        b = { std::max(b.left, l), std::max(b.top, t), std::min(b.right, r), std::min(b.bottom, bt) };
        if (b.left < b.right && b.top < b.bottom) {
            m_cut.push_back(b);
        }
    };
    int ink[4] = { surfaceWidth, surfaceHeight, 0, 0 };
    for (const Box& b : m_boxes)
        ink[0] = std::min(ink[0], b.left >> 8), ink[1] = std::min(ink[1], b.top >> 8),
        ink[2] = std::max(ink[2], (b.right + 255) >> 8), ink[3] = std::max(ink[3], (b.bottom + 255) >> 8);
    clipped = clipped && !MaskBlend::holds(clipBox, ink[0], ink[1], ink[2], ink[3]);
    // A clip of many boxes (the frame's repaint) costs more to read and cut
    // by than Cairo takes to fill through it, to the same bytes.
    if (clipped && (!clipBox || !m_clip.read(cr, clipBox)))
        return false;
    for (const Box& b : m_boxes) {
        const Box on = { std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, surfaceWidth * 256),
            std::min(b.bottom, surfaceHeight * 256) };
        if (!clipped) {
            cut(on, on.left, on.top, on.right, on.bottom);
        } else if (m_clip.cuts()) {
            const int* c = m_clip.cutEdges();
            cut(on, c[0], c[1], c[2], c[3]);
        } else {
            const std::vector<int>& boxes = m_clip.boxes();
            for (std::size_t i = 0; i + 3 < boxes.size(); i += 4)
                cut(on, boxes[i] * 256, boxes[i + 1] * 256, (boxes[i] + boxes[i + 2]) * 256,
                    (boxes[i + 1] + boxes[i + 3]) * 256);
        }
    }
    if (m_cut.empty())
        return true;
    int left = surfaceWidth, top = surfaceHeight, right = 0, bottom = 0;
    for (const Box& b : m_cut)
        left = std::min(left, b.left >> 8), top = std::min(top, b.top >> 8),
        right = std::max(right, (b.right + 255) >> 8), bottom = std::max(bottom, (b.bottom + 255) >> 8);
    cairo_surface_flush(target);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    const int pixelStride = cairo_image_surface_get_stride(target);
    if (!pixels)
        return false;
    if (m_cut.size() == 1) {
        layBox(pixels, pixelStride, m_cut[0]);
        cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
        return true;
    }
    for (int y = top; y < bottom; ++y) {
        // Each box the row meets adds its share at its two sides' columns:
        // to the column itself and to those right of it, in 256ths squared.
        m_edges.clear();
        for (const Box& b : m_cut) {
            const int height = std::min(b.bottom, (y + 1) * 256) - std::max(b.top, y * 256);
            if (height <= 0)
                continue;
            const int lf = b.left & 255, rf = b.right & 255;
            m_edges.push_back({ b.left >> 8, (256 - lf) * height, lf * height });
            m_edges.push_back({ b.right >> 8, -(256 - rf) * height, -rf * height });
        }
        if (m_edges.empty())
            continue;
        std::sort(m_edges.begin(), m_edges.end(), [](const Edge& p, const Edge& q) { return p.column < q.column; });
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pixelStride);
        // Between two edges' columns the coverage holds: one run each.
        int running = 0;
        for (std::size_t i = 0; i < m_edges.size();) {
            const int x = m_edges[i].column;
            int covered = 0, uncovered = 0;
            for (; i < m_edges.size() && m_edges[i].column == x; ++i)
                covered += m_edges[i].covered, uncovered += m_edges[i].uncovered;
            layRun(row, x, x + 1, running + covered);
            running += covered + uncovered;
            const int next = i < m_edges.size() ? m_edges[i].column : right;
            layRun(row, x + 1, std::min(next, right), running);
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
    return true;
}

} // namespace gfx
