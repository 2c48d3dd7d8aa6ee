#pragma once

#include "Gfx/DrawList.hpp"
#include "Gfx/Geometry.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace glimmer {

// Where a panel repaints when only some pieces of its calls changed (a few
// cells of a grid, a few copies of a glyph run): boxes on device pixels that
// never overlap, grown until every piece of the calls played again that
// meets one lies whole inside one. Played over its picture put back under
// the boxes, the panel then leaves every pixel what a whole repaint would,
// and only the pieces in the boxes are drawn. Fixed storage.
class PiecePatches {
public:
    static constexpr std::size_t most = 16;

    void clear() { m_count = 0; }
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    const gfx::Rect* begin() const { return m_rects.data(); }
    const gfx::Rect* end() const { return m_rects.data() + m_count; }
    std::span<const gfx::Rect> rects() const { return { m_rects.data(), m_count }; }
    bool meets(const gfx::Rect& r) const;
    // The patches' bounds, and the sum of their areas.
    gfx::Rect bounds() const;
    double area() const;
    // Adds `r`, merged with every patch it meets; false when that would
    // take more than `most`.
    bool add(const gfx::Rect& r);
    // Grows the patches over the pieces of `list`'s calls from `from` on,
    // each moved to device pixels by `align`, until none meets a patch
    // without lying inside one; false when they grow past `most`.
    template <typename Align> bool close(const gfx::DrawList& list, std::size_t from, Align align)
    {
        // A pass that grows nothing ends it. Growth comes to rest within a
        // pass or two; one that does not (edges that never come to hold)
        // gives up.
        for (std::size_t pass = 0; pass < most + 2; ++pass) {
            bool grew = false;
            gfx::Rect around = bounds();
            for (std::size_t i = from; i < list.size(); ++i) {
                if (!around.intersects(list.callInk(i)))
                    continue;
                for (const gfx::Rect& ink : list.pieceInks(i)) {
                    if (!around.intersects(ink) || !meets(ink))
                        continue;
                    const gfx::Rect a = align(ink);
                    if (holds(a))
                        continue;
                    if (!add(a))
                        return false;
                    grew = true;
                    around = bounds();
                }
            }
            if (!grew)
                return true;
        }
        return false;
    }

private:
    bool holds(const gfx::Rect& r) const;

    std::array<gfx::Rect, most> m_rects {};
    std::size_t m_count = 0;
};

} // namespace glimmer
