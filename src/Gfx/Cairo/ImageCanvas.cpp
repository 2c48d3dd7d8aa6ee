/*
 * Runs a canvas over an in-memory image, flushing after each frame so its pixels can be read.
 */
#include "Gfx/Cairo/ImageCanvas.hpp"

namespace gfx {

// Fractions of a pixel are cut off: 101 points at 1.5 give 151 pixels.
ImageCanvas::ImageCanvas(int pointsWide, int pointsHigh, double pixelsPerPoint)
    : heightPoints(pointsHigh)
    , scale(pixelsPerPoint)
    , image(static_cast<int>(pointsWide * pixelsPerPoint), static_cast<int>(pointsHigh * pixelsPerPoint))
    , canvas(image.surface(), text)
{
}

void ImageCanvas::beginFrame() { canvas.beginFrame(heightPoints, scale); }

void ImageCanvas::endFrame()
{
    canvas.endFrame();
    image.flush();
}

} // namespace gfx
