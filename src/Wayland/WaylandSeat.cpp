/*
 * Turns raw seat events into a single signal, `userActivity`. The seat announces its capabilities,
 * `capabilities` creates or drops the pointer and keyboard to match, and their handlers decide
 * which events count. Presses, scrolling and enough pointer travel do; releases, focus changes and
 * modifier updates do not.
 */
#include "Wayland/WaylandSeat.hpp"

#include <algorithm>
#include <unistd.h>
#include <wayland-client.h>

namespace glimmer {

// The cap at 5 bounds the pointer and keyboard as well, since they inherit the seat's version.
// Raising it means filling in further listener entries first.
WaylandSeat::WaylandSeat(wl_registry* registry, std::uint32_t globalName, std::uint32_t version, WaylandEvents& events)
    : m_globalName(globalName)
    , m_seat(static_cast<wl_seat*>(
          wl_registry_bind(registry, globalName, &wl_seat_interface, std::min<std::uint32_t>(version, 5))))
    , m_events(events)
{
    static const wl_seat_listener listener { .capabilities = &WaylandSeat::capabilities, .name = &WaylandSeat::named };
    wl_seat_add_listener(m_seat, &listener, this);
}

WaylandSeat::~WaylandSeat()
{
    // The devices go before the seat they came from.
    m_pointer.reset();
    m_keyboard.reset();
    if (wl_seat_get_version(m_seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(m_seat);
    else
        wl_seat_destroy(m_seat);
}

// Can run more than once as devices come and go. A device already held is kept, a new one gets its
// listener, and one whose capability bit is missing is released.
void WaylandSeat::capabilities(void* data, wl_seat* seat, std::uint32_t caps)
{
    auto* self = static_cast<WaylandSeat*>(data);
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !self->m_pointer) {
        // The null entry is for an event added in version 8, which a seat bound at 5 or lower does
        // not send.
        static const wl_pointer_listener listener {
            .enter = &WaylandSeat::pointerEnter,
            .leave = &WaylandSeat::pointerLeave,
            .motion = &WaylandSeat::pointerMotion,
            .button = &WaylandSeat::pointerButton,
            .axis = &WaylandSeat::pointerAxis,
            .frame = &WaylandSeat::pointerFrame,
            .axis_source = &WaylandSeat::pointerAxisSource,
            .axis_stop = &WaylandSeat::pointerAxisStop,
            .axis_discrete = &WaylandSeat::pointerAxisDiscrete,
            .axis_value120 = nullptr,
        };
        self->m_pointer.reset(wl_seat_get_pointer(seat));
        wl_pointer_add_listener(self->m_pointer.get(), &listener, self);
    } else if (!pointer) {
        self->m_pointer.reset();
    }
    if (keyboard && !self->m_keyboard) {
        static const wl_keyboard_listener listener {
            .keymap = &WaylandSeat::keymap,
            .enter = &WaylandSeat::keyboardEnter,
            .leave = &WaylandSeat::keyboardLeave,
            .key = &WaylandSeat::key,
            .modifiers = &WaylandSeat::modifiers,
            .repeat_info = &WaylandSeat::repeatInfo,
        };
        self->m_keyboard.reset(wl_seat_get_keyboard(seat));
        wl_keyboard_add_listener(self->m_keyboard.get(), &listener, self);
    } else if (!keyboard) {
        self->m_keyboard.reset();
    }
}

void WaylandSeat::named(void*, wl_seat*, const char*) { }

// Entering is not activity by itself, because the wall may simply have appeared under a resting
// pointer. The entry point is handed to `m_travel`, which judges the later motion.
void WaylandSeat::pointerEnter(
    void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, std::int32_t x, std::int32_t y)
{
    auto* self = static_cast<WaylandSeat*>(data);
    // No cursor image: the pointer vanishes over the wall.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    self->m_travel.enter(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

// Handlers with empty bodies are still needed: libwayland aborts if an event arrives whose
// listener entry is null.
void WaylandSeat::pointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) { }

// Coordinates are fixed point with 8 fractional bits, so a raw 2688 is 10.5 surface units.
void WaylandSeat::pointerMotion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y)
{
    auto* self = static_cast<WaylandSeat*>(data);
    if (self->m_travel.moved(wl_fixed_to_double(x), wl_fixed_to_double(y)))
        self->m_events.userActivity();
}

// Only a press counts. Letting go of a button that was held when the wall appeared does not end
// it.
void WaylandSeat::pointerButton(
    void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        static_cast<WaylandSeat*>(data)->m_events.userActivity();
}

void WaylandSeat::pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::int32_t)
{
    static_cast<WaylandSeat*>(data)->m_events.userActivity();
}

void WaylandSeat::pointerFrame(void*, wl_pointer*) { }
void WaylandSeat::pointerAxisSource(void*, wl_pointer*, std::uint32_t) { }
void WaylandSeat::pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) { }
void WaylandSeat::pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) { }

// The descriptor now belongs to this process, so leaving it open would leak one for each keymap
// sent.
void WaylandSeat::keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t)
{
    // Keys are not interpreted, so the keymap is not needed.
    close(fd);
}

// Keys already down when the wall appears are not a new press.
void WaylandSeat::keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) { }
void WaylandSeat::keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) { }

// Releases are ignored, so lifting a key that was down when the wall appeared does not end it.
void WaylandSeat::key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state)
{
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
        static_cast<WaylandSeat*>(data)->m_events.userActivity();
}

void WaylandSeat::modifiers(
    void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
}

void WaylandSeat::repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) { }

} // namespace glimmer
