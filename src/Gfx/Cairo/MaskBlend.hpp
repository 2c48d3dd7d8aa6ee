#pragma once

#include "Gfx/Geometry.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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
    // `over` at full coverage, which leaves the source as it is: the source
    // plus the pixel times its transparency, rounded and saturated alike, so
    // a solid middle and its blended edges are of one piece.
    static void solid(std::uint32_t* pixels, int count, std::uint32_t source);
    // An opaque `source` through `mask` as Cairo's span fill lays it: full
    // coverage stores the source, partial coverage mixes it with the pixel,
    // rounded as Cairo rounds that mix (a half of 127/255). Leaves the mask
    // as it is.
    static void lerp(std::uint32_t* pixels, const std::uint8_t* mask, int count, std::uint32_t source);
    // `over` for `rows` rows of coverage, `width` wide, where only the
    // blocks of columns that took ink are marked: bit b of `blocks[y]`
    // for columns [b << blockShift, (b + 1) << blockShift) of row y. The
    // marks are cleared with the coverage. Strides are in bytes.
    static void overBlocks(std::uint32_t* pixels, int pixelStride, std::uint8_t* mask, int maskStride,
        std::uint64_t* blocks, int rows, int width, int blockShift, std::uint32_t source);
    // Takes the lowest run of set bits off `bits`: its first bit and length.
    static void takeRun(std::uint64_t& bits, int& first, int& length);
    // Whether ink may be blended straight into `target`'s pixels: a 4-byte
    // image with no device offset or scale, drawn with the over operator.
    static bool directTarget(cairo_t* cr, cairo_surface_t* target);
    // The surface `cr` draws to (a group's, inside one) when it is an image
    // with no device offset or scale, where device pixels are its pixels;
    // none for any other.
    static cairo_surface_t* plainImage(cairo_t* cr);
    // Calls `lay(lo, hi)` for each part of device columns [from, to) of row
    // `y` inside `boxes` (device pixels: left, top, width, height).
    template <class Lay> static void inBoxes(const std::vector<int>& boxes, int y, int from, int to, Lay&& lay)
    {
        for (std::size_t i = 0; i + 3 < boxes.size(); i += 4) {
            const int* box = &boxes[i];
            if (y < box[1] || y >= box[1] + box[3])
                continue;
            const int lo = std::max(from, box[0]), hi = std::min(to, box[0] + box[2]);
            if (lo < hi)
                lay(lo, hi);
        }
    }
    // Whether a clip of one box of device pixels, fractions and all (none:
    // not one box), holds all of the pixels [left, right) x [top, bottom),
    // so that it takes nothing of what they are given.
    static bool holds(const Rect* clipBox, int left, int top, int right, int bottom)
    {
        return clipBox && clipBox->minX() <= left && clipBox->maxX() >= right && clipBox->minY() <= top
            && clipBox->maxY() >= bottom;
    }
};

} // namespace gfx
