#include "Gfx/Cairo/PixelClip.hpp"

#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

PixelClip::PixelClip()
{
    // Wider than any row a route lays at once, so that laying never
    // allocates.
    m_scratch.resize(8192);
    m_boxes.reserve(64);
}

bool PixelClip::read(cairo_t* cr, const Rect* box)
{
    // Cairo blends a mask a step differently under some clips; a clip of
    // whole pixels is applied here instead, so the bytes are those of the
    // same ink unclipped, and a partial repaint matches a whole one.
    m_cuts = false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    m_boxes.clear();
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width)
            && r.height == std::floor(r.height) && std::abs(r.x) < 1 << 20 && std::abs(r.y) < 1 << 20
            && r.width < 1 << 20 && r.height < 1 << 20;
        if (whole)
            m_boxes.insert(m_boxes.end(),
                { static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                    static_cast<int>(r.height) });
    }
    cairo_rectangle_list_destroy(list);
    if (whole || !box)
        return whole;
    constexpr double far = 1 << 20;
    if (!(std::abs(box->minX()) < far && std::abs(box->minY()) < far && std::abs(box->maxX()) < far
            && std::abs(box->maxY()) < far))
        return false;
    // Rounded to the 256ths Cairo holds the clip's edges in, which also
    // drops the last bits a box's intersections may differ by.
    m_edges[0] = static_cast<int>(std::nearbyint(box->minX() * 256));
    m_edges[1] = static_cast<int>(std::nearbyint(box->minY() * 256));
    m_edges[2] = static_cast<int>(std::nearbyint(box->maxX() * 256));
    m_edges[3] = static_cast<int>(std::nearbyint(box->maxY() * 256));
    m_cuts = true;
    return true;
}

int PixelClip::share(int lo, int hi, int p) { return std::max(0, std::min(hi, (p + 1) * 256) - std::max(lo, p * 256)); }

void PixelClip::lay(
    std::uint32_t* pixels, std::uint8_t* mask, int y, int from, int to, bool solid, std::uint32_t source)
{
    if (!m_cuts) {
        MaskBlend::inBoxes(m_boxes, y, from, to, [&](int lo, int hi) {
            if (solid)
                MaskBlend::solid(pixels + lo, hi - lo, source);
            else
                MaskBlend::over(pixels + lo, mask + (lo - from), hi - lo, source);
        });
        return;
    }
    const int rowShare = share(m_edges[1], m_edges[3], y);
    const int lo = std::max(from, m_edges[0] >> 8), hi = std::min(to, (m_edges[2] + 255) >> 8);
    if (rowShare == 0 || lo >= hi)
        return;
    // Columns the box holds whole, in a row it holds whole, go as they are.
    int wholeFrom = hi, wholeTo = hi;
    if (rowShare == 256) {
        wholeFrom = std::clamp((m_edges[0] + 255) >> 8, lo, hi);
        wholeTo = std::clamp(m_edges[2] >> 8, wholeFrom, hi);
    }
    layCut(pixels, mask + (lo - from), rowShare, lo, wholeFrom, solid, source);
    if (wholeFrom < wholeTo) {
        if (solid)
            MaskBlend::solid(pixels + wholeFrom, wholeTo - wholeFrom, source);
        else
            MaskBlend::over(pixels + wholeFrom, mask + (wholeFrom - from), wholeTo - wholeFrom, source);
    }
    layCut(pixels, mask + (wholeTo - from), rowShare, wholeTo, hi, solid, source);
}

void PixelClip::layCut(
    std::uint32_t* pixels, std::uint8_t* mask, int rowShare, int from, int to, bool solid, std::uint32_t source)
{
    if (from >= to)
        return;
    if (solid && static_cast<std::size_t>(to - from) > m_scratch.size())
        m_scratch.resize(static_cast<std::size_t>(to - from));
    std::uint8_t* cover = solid ? m_scratch.data() : mask;
    for (int x = from; x < to; ++x) {
        const int s = rowShare * share(m_edges[0], m_edges[2], x) >> 8;
        const int c = solid ? 255 : mask[x - from];
        cover[x - from] = static_cast<std::uint8_t>(c * s >> 8);
    }
    MaskBlend::over(pixels + from, cover, to - from, source);
}

} // namespace gfx
