#pragma once

#include <memory>

struct wl_callback;
struct wl_keyboard;
struct wl_pointer;

namespace glimmer {

// Owners for the Wayland proxies that more than one path lets go of. The
// releases are defined out of line, which keeps the protocol headers out of
// the host's headers.
struct WaylandRelease {
    void operator()(wl_callback* callback) const noexcept;
    // Input devices are released where their version has the request, so
    // the compositor drops its side too; older ones can only be destroyed.
    void operator()(wl_pointer* pointer) const noexcept;
    void operator()(wl_keyboard* keyboard) const noexcept;
};

using CallbackPtr = std::unique_ptr<wl_callback, WaylandRelease>;
using PointerPtr = std::unique_ptr<wl_pointer, WaylandRelease>;
using KeyboardPtr = std::unique_ptr<wl_keyboard, WaylandRelease>;

} // namespace glimmer
