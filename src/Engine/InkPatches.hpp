#pragma once

#include "Gfx/Geometry.hpp"

#include <array>
#include <cstddef>

namespace glimmer {

// Where a panel's changed calls ink, as a few rects that never overlap
// rather than one around them all: a ring turning in the middle of a panel
// and a label along its foot leave the strip between them alone. Rects
// that meet become one; past the few, the two whose union grows least.
// Every rect added stays covered. Fixed storage: nothing is allocated.
class InkPatches {
public:
    static constexpr std::size_t most = 4;

    void clear() { m_count = 0; }
    // An empty rect adds nothing.
    void add(const gfx::Rect& r);
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const gfx::Rect& operator[](std::size_t i) const { return m_rects[i]; }
    const gfx::Rect* begin() const { return m_rects.data(); }
    const gfx::Rect* end() const { return m_rects.data() + m_count; }
    // Each rect moved to device pixels by `align`, those that come to meet
    // merged again.
    template <typename Align> void alignWith(Align align)
    {
        const std::size_t n = m_count;
        std::array<gfx::Rect, most> rects = m_rects;
        m_count = 0;
        for (std::size_t i = 0; i < n; ++i)
            add(align(rects[i]));
    }

private:
    // Merges rect `i` with every other it meets until none meets another.
    void settle(std::size_t i);

    std::array<gfx::Rect, most> m_rects {};
    std::size_t m_count = 0;
};

} // namespace glimmer
