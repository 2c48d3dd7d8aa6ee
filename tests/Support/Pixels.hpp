#pragma once

#include "Gfx/Cairo/ImageCanvas.hpp"

#include <cstdint>

namespace testing_support {

// A small real canvas for pixel checks, its frame begun: y-up points drawn
// into an image whose pixel (0, 0) is the top-left.
struct PixelCanvas : gfx::ImageCanvas {
    PixelCanvas(int w, int h, double pixelsPerPoint = 1)
        : ImageCanvas(w, h, pixelsPerPoint)
    {
        beginFrame();
    }
    std::uint32_t at(int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
};

inline int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(std::uint32_t p) { return p & 0xFF; }

} // namespace testing_support
