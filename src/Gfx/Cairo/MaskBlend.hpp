#pragma once

#include <cstdint>

namespace gfx {

// One solid colour laid over 32-bit pixels through 8-bit coverage, with the
// very arithmetic pixman uses for Cairo's OVER of a solid source through an
// A8 mask: ink written here is byte for byte the ink a clipped stroke
// composited by Cairo leaves, so partial repaints match whole ones.
class MaskBlend {
public:
    // `source` is premultiplied ARGB (`Color::pixelKey`). Zero coverage
    // leaves a pixel alone; each covered byte of `mask` is cleared, so the
    // mask is ready for the next stroke.
    static void over(std::uint32_t* pixels, std::uint8_t* mask, int count, std::uint32_t source);
};

} // namespace gfx
