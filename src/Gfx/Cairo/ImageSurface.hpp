#pragma once

#include "Gfx/Cairo/CairoOwners.hpp"

#include <cstdint>
#include <string>

namespace gfx {

// An owned Cairo image in the native 32-bit pixel format, or a view of
// someone else's pixels (a shared-memory XImage, say).
class ImageSurface {
public:
    // `opaque` surfaces ignore alpha, as a screen does.
    ImageSurface(int width, int height, bool opaque = true);
    ImageSurface(unsigned char* data, int width, int height, int stride, bool opaque = true);
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    bool ok() const;
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const;
    cairo_surface_t* surface() const { return m_surface.get(); }
    // Flushes pending drawing before anyone reads the pixels.
    void flush();
    // 0xAARRGGBB of one pixel, (0, 0) being the top-left.
    std::uint32_t pixel(int x, int y);
    // False with a message when the file could not be written.
    bool writePng(const std::string& path, std::string& error);

private:
    CairoSurfacePtr m_surface;
    int m_width;
    int m_height;
};

} // namespace gfx
