/*
 * Binds one wl_output global and keeps what its events report. Mode, scale and name events write
 * into the object as they arrive; the closing `done` event marks it described and passes the news
 * on through WaylandEvents.
 */
#include "Wayland/WaylandOutput.hpp"

#include <algorithm>
#include <wayland-client.h>

namespace glimmer {

// The cap at 4 matches the listener below, which has a handler for each event up to that version.
// A compositor offering 3 is bound at 3 and sends no name.
WaylandOutput::WaylandOutput(
    wl_registry* registry, std::uint32_t globalName, std::uint32_t version, WaylandEvents& events)
    : m_globalName(globalName)
    , m_output(static_cast<wl_output*>(
          wl_registry_bind(registry, globalName, &wl_output_interface, std::min<std::uint32_t>(version, 4))))
    , m_events(events)
{
    static const wl_output_listener listener {
        .geometry = &WaylandOutput::geometry,
        .mode = &WaylandOutput::mode,
        .done = &WaylandOutput::done,
        .scale = &WaylandOutput::scaleChanged,
        .name = &WaylandOutput::named,
        .description = &WaylandOutput::description,
    };
    wl_output_add_listener(m_output, &listener, this);
}

WaylandOutput::~WaylandOutput()
{
    // The release request tells the compositor too; on older versions only the local proxy can be
    // dropped.
    if (wl_output_get_version(m_output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(m_output);
    else
        wl_output_destroy(m_output);
}

void WaylandOutput::geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
    const char*, const char*, std::int32_t)
{
}

void WaylandOutput::mode(
    void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    auto* self = static_cast<WaylandOutput*>(data);
    // A compositor may also announce modes that are not in use, which must not overwrite the
    // current size.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        self->m_modeWidth = width;
        self->m_modeHeight = height;
    }
}

void WaylandOutput::done(void* data, wl_output*)
{
    auto* self = static_cast<WaylandOutput*>(data);
    self->m_described = true;
    self->m_events.outputDescribed();
}

void WaylandOutput::scaleChanged(void* data, wl_output*, std::int32_t factor)
{
    // Kept at 1 or more because WaylandScreen::allocate divides the mode size by it.
    static_cast<WaylandOutput*>(data)->m_scale = std::max(1, factor);
}

void WaylandOutput::named(void* data, wl_output*, const char* name)
{
    static_cast<WaylandOutput*>(data)->m_name = name ? name : "";
}

void WaylandOutput::description(void*, wl_output*, const char*) { }

} // namespace glimmer
