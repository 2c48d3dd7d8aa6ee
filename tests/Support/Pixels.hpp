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

// A dark ground with translucent stripes over a `side`-point square, so
// that blends over it show their arithmetic.
inline void stripedGround(gfx::Canvas& c, double side)
{
    c.setFillColor(gfx::Color::rgb(0.1, 0.3, 0.2));
    c.fillRect({ 0, 0, side, side });
    for (double x = 0.3; x < side; x += 5) {
        c.setFillColor(gfx::Color::rgb(0.2, 0.1 + x / 100, 0.6, 0.7));
        c.fillRect({ x, 0, 2.2, side });
    }
}

// How many of the first `pixels` x `pixels` pixels of two canvases differ.
inline int differingPixels(PixelCanvas& a, PixelCanvas& b, int pixels)
{
    a.image.flush();
    b.image.flush();
    int n = 0;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x)
            n += a.image.pixel(x, y) != b.image.pixel(x, y);
    return n;
}

inline int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(std::uint32_t p) { return p & 0xFF; }

} // namespace testing_support
