/*
 * Keeps at most four disjoint rects that cover all ink added; whenever add grows a stored rect,
 * settle merges it with those it now meets.
 */
#include "Engine/InkPatches.hpp"

#include "Gfx/RectOps.hpp"

namespace glimmer {

namespace {
    double areaOf(const gfx::Rect& r) { return r.isEmpty() ? 0.0 : r.w() * r.h(); }
}

void InkPatches::add(const gfx::Rect& r)
{
    if (r.isEmpty())
        return;
    for (std::size_t i = 0; i < m_count; ++i)
        if (m_rects[i].intersects(r)) {
            m_rects[i] = gfx::unite(m_rects[i], r);
            settle(i);
            return;
        }
    // No stored rect meets r here, so appending it keeps them disjoint.
    if (m_count < most) {
        m_rects[m_count++] = r.standardized();
        return;
    }
    // Full: the new rect joins the one whose union with it grows least,
    // which may then meet others.
    std::size_t best = 0;
    double growth = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        // A 10 by 10 rect joined with an equal one 10 to its right gives 30 by 10, a growth of
        // 200.
        double g = areaOf(gfx::unite(m_rects[i], r)) - areaOf(m_rects[i]);
        if (i == 0 || g < growth)
            best = i, growth = g;
    }
    m_rects[best] = gfx::unite(m_rects[best], r);
    settle(best);
}

void InkPatches::settle(std::size_t i)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t j = 0; j < m_count; ++j) {
            if (j == i || !m_rects[j].intersects(m_rects[i]))
                continue;
            m_rects[i] = gfx::unite(m_rects[i], m_rects[j]);
            // The last rect takes j's place.
            m_rects[j] = m_rects[--m_count];
            // The grown rect was itself the last and now sits in slot j.
            if (i == m_count)
                i = j;
            merged = true;
            // The larger rect may reach ones already passed, so the scan starts over; each merge
            // lowers the count, so this ends.
            break;
        }
    }
}

} // namespace glimmer
