#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>
#include <type_traits>

namespace glimmer {

// Owners for the Xlib objects the host makes, so every way out of a function
// releases each exactly once. Whatever belongs to a connection must be
// declared after the connection's owner, so it goes first.

struct XDisplayClose {
    void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, XDisplayClose>;

struct XGcFree {
    Display* display = nullptr;
    void operator()(GC gc) const noexcept { XFreeGC(display, gc); }
};
using GcPtr = std::unique_ptr<std::remove_pointer_t<GC>, XGcFree>;

// The pixels of our images are never Xlib's to free: they are a shared
// segment's or a buffer of our own.
struct XImageDestroy {
    void operator()(XImage* image) const noexcept
    {
        image->data = nullptr;
        XDestroyImage(image);
    }
};
using XImagePtr = std::unique_ptr<XImage, XImageDestroy>;

} // namespace glimmer
