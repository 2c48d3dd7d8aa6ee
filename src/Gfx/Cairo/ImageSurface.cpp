#include "Gfx/Cairo/ImageSurface.hpp"

#include <cairo.h>
#include <cstring>

namespace gfx {

ImageSurface::ImageSurface(int width, int height, bool opaque)
    : m_surface(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height))
    , m_width(width)
    , m_height(height)
{
}

ImageSurface::ImageSurface(unsigned char* data, int width, int height, int stride, bool opaque)
    : m_surface(cairo_image_surface_create_for_data(data, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width,
        height, stride))
    , m_width(width)
    , m_height(height)
{
}

ImageSurface::~ImageSurface() { cairo_surface_destroy(m_surface); }

bool ImageSurface::ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }

int ImageSurface::stride() const { return cairo_image_surface_get_stride(m_surface); }

void ImageSurface::flush() { cairo_surface_flush(m_surface); }

std::uint32_t ImageSurface::pixel(int x, int y)
{
    flush();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !ok())
        return 0;
    const unsigned char* row = cairo_image_surface_get_data(m_surface) + static_cast<std::ptrdiff_t>(y) * stride();
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    if (cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_RGB24)
        v |= 0xFF000000u;
    return v;
}

bool ImageSurface::writePng(const std::string& path, std::string& error)
{
    flush();
    cairo_status_t status = cairo_surface_write_to_png(m_surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace gfx
