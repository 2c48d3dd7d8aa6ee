#include "Host/ShmImage.hpp"

#include "Host/XErrors.hpp"

#include <X11/Xutil.h>
#include <bit>
#include <sys/ipc.h>
#include <sys/shm.h>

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
    XImage* x = image->m_image;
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
    m_shm.shmid = -1;
    m_shm.shmaddr = reinterpret_cast<char*>(-1);
}

bool ShmImage::makeShared(Visual* visual, int depth, int width, int height)
{
    if (!XShmQueryExtension(m_display))
        return false;
    m_image = XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_shm,
        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!m_image)
        return false;
    auto bytes = static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(height);
    m_shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_shm.shmid >= 0)
        m_shm.shmaddr = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
    bool attached = false;
    if (m_shm.shmaddr != reinterpret_cast<char*>(-1)) {
        m_image->data = m_shm.shmaddr;
        m_shm.readOnly = False;
        XErrors::Trap trap(m_display);
        attached = XShmAttach(m_display, &m_shm) && !trap.caughtError();
    }
    // Marked for removal as soon as both sides hold it, so no exit path, not
    // even a kill, can leave the segment behind.
    if (m_shm.shmid >= 0)
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
    if (attached) {
        m_shmAttached = true;
        return true;
    }
    if (m_shm.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(m_shm.shmaddr);
    m_shm.shmaddr = reinterpret_cast<char*>(-1);
    m_image->data = nullptr;
    XDestroyImage(m_image);
    m_image = nullptr;
    return false;
}

bool ShmImage::makePlain(Visual* visual, int depth, int width, int height)
{
    m_image = XCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!m_image)
        return false;
    m_plainData.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(m_image->bytes_per_line)
        * static_cast<std::size_t>(height)]);
    if (!m_plainData) {
        XDestroyImage(m_image);
        m_image = nullptr;
        return false;
    }
    m_image->data = reinterpret_cast<char*>(m_plainData.get());
    return true;
}

ShmImage::~ShmImage()
{
    if (m_shmAttached)
        XShmDetach(m_display, &m_shm);
    if (m_image) {
        // The pixels belong to the segment or to m_plainData, not to Xlib.
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }
    if (m_shm.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(m_shm.shmaddr);
}

void ShmImage::put(Drawable drawable, GC gc) { put(drawable, gc, 0, 0, m_image->width, m_image->height, true); }

void ShmImage::put(Drawable drawable, GC gc, int x, int y, int width, int height, bool notify)
{
    auto w = static_cast<unsigned>(width);
    auto h = static_cast<unsigned>(height);
    if (m_shmAttached)
        XShmPutImage(m_display, drawable, gc, m_image, x, y, x, y, w, h, notify ? True : False);
    else
        XPutImage(m_display, drawable, gc, m_image, x, y, x, y, w, h);
}

} // namespace glimmer
