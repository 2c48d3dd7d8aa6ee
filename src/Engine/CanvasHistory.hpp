#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gfx {
class Canvas;
}

namespace glimmer {

// What a wall remembers of the few canvases it draws into (a
// double-buffered screen hands out two in turn): the frame each last
// showed, by its pixels token, and the layout each last let its kept
// pictures go for. Fixed storage; the oldest entry makes room for a new one.
class CanvasHistory {
public:
    // The frame the canvas with pixels `token` showed before, 0 for none
    // (or a canvas that keeps no pixels, token 0); it shows `frame` now.
    std::uint64_t show(std::uint64_t token, std::uint64_t frame);
    // True the first time `canvas` is met under `layout`: it is to let the
    // pictures of any layout before go.
    bool firstUnder(const gfx::Canvas& canvas, std::uint64_t layout);

private:
    struct Seen {
        std::uint64_t token = 0;
        std::uint64_t frame = 0;
    };
    struct CanvasLayout {
        const gfx::Canvas* canvas = nullptr;
        std::uint64_t layout = 0;
    };
    std::array<Seen, 4> m_seen {};
    std::size_t m_nextSeen = 0;
    std::array<CanvasLayout, 4> m_layouts {};
    std::size_t m_nextLayout = 0;
};

} // namespace glimmer
