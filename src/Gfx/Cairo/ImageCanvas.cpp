#include "Gfx/Cairo/ImageCanvas.hpp"

namespace gfx {

ImageCanvas::ImageCanvas(int widthPoints, int heightPoints, double scale)
    : heightPoints(heightPoints)
    , scale(scale)
    , image(static_cast<int>(widthPoints * scale), static_cast<int>(heightPoints * scale))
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
