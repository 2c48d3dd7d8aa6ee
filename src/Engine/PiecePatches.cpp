/*
 * Keeps a small fixed array of rectangles from overlapping. Adding one swallows each stored patch
 * it meets, directly or after growing, and stores a single box around them all. The queries then
 * scan whatever patches remain, and with no overlap the areas can simply be summed.
 */
#include "Engine/PiecePatches.hpp"

#include "Gfx/RectOps.hpp"

#include <algorithm>

namespace glimmer {

bool PiecePatches::meets(const gfx::Rect& r) const
{
    return std::any_of(begin(), end(), [&](const gfx::Rect& p) { return p.intersects(r); });
}

// Asks for one patch that contains the whole of `r`, shared edges included. An `r` covered only by
// two patches side by side does not count as held.
bool PiecePatches::holds(const gfx::Rect& r) const
{
    return std::any_of(begin(), end(), [&](const gfx::Rect& p) {
        return p.minX() <= r.minX() && r.maxX() <= p.maxX() && p.minY() <= r.minY() && r.maxY() <= p.maxY();
    });
}

gfx::Rect PiecePatches::bounds() const
{
    gfx::Rect b;
    for (const gfx::Rect& p : *this)
        b = gfx::unite(b, p);
    return b;
}

double PiecePatches::area() const
{
    double a = 0;
    for (const gfx::Rect& p : *this)
        a += p.w() * p.h();
    return a;
}

bool PiecePatches::add(const gfx::Rect& r)
{
    if (r.isEmpty())
        return true;
    gfx::Rect merged = r.standardized();
    // Each merge may reach patches the last did not.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t j = 0; j < m_count; ++j)
            if (m_rects[j].intersects(merged)) {
                merged = gfx::unite(merged, m_rects[j]);
                // The last patch fills the hole, so patch order is not kept. The scan then starts
                // again from the first patch, since the larger `merged` may now reach ones already
                // passed over.
                m_rects[j] = m_rects[--m_count];
                grew = true;
                break;
            }
    }
    // A merge would have freed a slot, so a full array here means nothing was merged and the
    // patches stand as they were. With 16 stored and two swallowed, 14 remain and the box fits.
    if (m_count == most)
        return false;
    m_rects[m_count++] = merged;
    return true;
}

} // namespace glimmer
