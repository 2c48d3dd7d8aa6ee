#pragma once

#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"

namespace gfx {

// A Cairo canvas over an image of its own, with its own fonts: what a
// headless run, a benchmark or a pixel test draws into. The image is the
// canvas's size in points times `pixelsPerPoint` pixels.
struct ImageCanvas {
    ImageCanvas(int pointsWide, int pointsHigh, double pixelsPerPoint = 1);
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    bool ok() const { return image.ok(); }
    // Resets the canvas for a frame of the whole image.
    void beginFrame();
    // Lets the text cache age and flushes the pixels for reading.
    void endFrame();

    const int heightPoints;
    const double scale;
    // Declared before the canvas, which draws with both.
    TextRenderer text;
    ImageSurface image;
    CairoCanvas canvas;
};

} // namespace gfx
