/*
 * Declares the watcher for one seat, which owns the seat proxy and whichever input devices it
 * currently offers. Static handlers receive the object's own address as `data` and report through
 * the shared WaylandEvents receiver. For that reason the object must stay where it was built, and
 * copying is disabled.
 */
#pragma once

#include "Wayland/PointerTravel.hpp"
#include "Wayland/WaylandGlobals.hpp"
#include "Wayland/WaylandOwners.hpp"

#include <cstdint>

struct wl_array;
struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;

namespace glimmer {

// One seat's keyboard and pointer, watched for the input that ends the
// wall: a key press, a button, a scroll or pointer travel beyond a few
// pixels. The pointer is hidden wherever it enters the wall.
class WaylandSeat {
public:
    WaylandSeat(wl_registry* registry, std::uint32_t globalName, std::uint32_t version, WaylandEvents& events);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    std::uint32_t globalName() const { return m_globalName; }
    // Lent out for requests that need the seat; it is valid only while this object lives.
    wl_seat* seat() const { return m_seat; }

private:
    // Creates and drops the devices, so the pointer and keyboard handlers below run only after it
    // has seen the matching capability.
    static void capabilities(void* data, wl_seat*, std::uint32_t caps);
    static void named(void*, wl_seat*, const char*);

    static void pointerEnter(
        void* data, wl_pointer*, std::uint32_t serial, wl_surface*, std::int32_t x, std::int32_t y);
    static void pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*);
    static void pointerMotion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y);
    static void pointerButton(
        void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state);
    static void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::int32_t);
    static void pointerFrame(void*, wl_pointer*);
    static void pointerAxisSource(void*, wl_pointer*, std::uint32_t);
    static void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t);
    static void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t);

    static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t);
    static void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*);
    static void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*);
    // Looks at the state alone; which key was pressed makes no difference.
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state);
    static void modifiers(
        void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t);

    std::uint32_t m_globalName;
    wl_seat* m_seat;
    // A reference, so the receiver must outlive the seat.
    WaylandEvents& m_events;
    // Empty while the seat has no pointer; the same holds for the keyboard below. The destructor
    // resets both before it lets go of `m_seat`.
    PointerPtr m_pointer;
    KeyboardPtr m_keyboard;
    // Fed by the enter and motion handlers, and kept when the pointer device is replaced.
    PointerTravel m_travel;
};

} // namespace glimmer
