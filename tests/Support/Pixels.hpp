#pragma once

#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"

#include <cstdint>
#include <memory>

namespace testing_support {

// A small real canvas for pixel checks: y-up points drawn into an image
// whose pixel (0, 0) is the top-left.
struct PixelCanvas {
    PixelCanvas(int w, int h, double scale = 1)
        : image(static_cast<int>(w * scale), static_cast<int>(h * scale))
        , canvas(image.surface(), text)
    {
        canvas.beginFrame(h, scale);
    }
    std::uint32_t at(int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

    gfx::TextRenderer text;
    gfx::ImageSurface image;
    gfx::CairoCanvas canvas;
};

inline int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
inline int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
inline int blue(std::uint32_t p) { return p & 0xFF; }

} // namespace testing_support
