#include "Host/ShmImage.hpp"

#include <X11/Xutil.h>
#include <bit>

namespace glimmer {

std::unique_ptr<ShmImage> ShmImage::create(
    Display* display, Visual* visual, int depth, int width, int height, bool allowShm, std::string& error)
{
    if (depth != 24 && depth != 32) {
        error = "the window's visual has depth " + std::to_string(depth) + "; only 24 and 32 bits are supported";
        return nullptr;
    }
    std::unique_ptr<ShmImage> image(new ShmImage(display));
    bool made = (allowShm && image->makeShared(visual, depth, width, height))
        || image->makePlain(visual, depth, width, height);
    if (!made) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return nullptr;
    }
    const XImage* x = image->m_image.get();
    bool nativeOrder = (x->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    if (x->bits_per_pixel != 32 || x->red_mask != 0xFF0000 || x->green_mask != 0xFF00 || x->blue_mask != 0xFF
        || !nativeOrder) {
        error = "the window's visual is not 32-bit xRGB in this machine's byte order";
        return nullptr;
    }
    return image;
}

ShmImage::ShmImage(Display* display)
    : m_display(display)
{
}

bool ShmImage::makeShared(Visual* visual, int depth, int width, int height)
{
    if (!XShmQueryExtension(m_display))
        return false;
    ShmSegment& segment = m_segment.emplace();
    XImagePtr image(XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, segment.info(),
        static_cast<unsigned>(width), static_cast<unsigned>(height)));
    if (image) {
        auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
        if (segment.map(bytes)) {
            image->data = segment.address();
            if (segment.attach(m_display)) {
                m_image = std::move(image);
                return true;
            }
        }
    }
    image.reset();
    m_segment.reset();
    return false;
}

bool ShmImage::makePlain(Visual* visual, int depth, int width, int height)
{
    XImagePtr image(XCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0));
    if (!image)
        return false;
    m_plainData.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(image->bytes_per_line)
        * static_cast<std::size_t>(height)]);
    if (!m_plainData)
        return false;
    image->data = reinterpret_cast<char*>(m_plainData.get());
    m_image = std::move(image);
    return true;
}

void ShmImage::put(Drawable drawable, GC gc) { put(drawable, gc, 0, 0, m_image->width, m_image->height, true); }

void ShmImage::put(Drawable drawable, GC gc, int x, int y, int width, int height, bool notify)
{
    auto w = static_cast<unsigned>(width);
    auto h = static_cast<unsigned>(height);
    if (usesShm())
        XShmPutImage(m_display, drawable, gc, m_image.get(), x, y, x, y, w, h, notify ? True : False);
    else
        XPutImage(m_display, drawable, gc, m_image.get(), x, y, x, y, w, h);
}

} // namespace glimmer
