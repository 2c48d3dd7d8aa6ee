/*
 * Deleters for the owning pointers: callbacks are simply destroyed, while pointers and keyboards
 * choose between release and destroy by their bound version, because sending a request that
 * version lacks is a protocol error.
 */
#include "Wayland/WaylandOwners.hpp"

#include <wayland-client.h>

namespace glimmer {

void WaylandRelease::operator()(wl_callback* callback) const noexcept { wl_callback_destroy(callback); }

void WaylandRelease::operator()(wl_pointer* pointer) const noexcept
{
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

void WaylandRelease::operator()(wl_keyboard* keyboard) const noexcept
{
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}

} // namespace glimmer
