/*
 * Holds the state of one compositor output for the screens placed on it. Private static handlers,
 * called during event dispatch with the object as `data`, fill in the fields that the plain
 * getters read. The object registers its own address as listener data, so it cannot be copied.
 */
#pragma once

#include "Wayland/WaylandGlobals.hpp"

#include <cstdint>
#include <string>

struct wl_output;
struct wl_registry;

namespace glimmer {

// One monitor as the compositor describes it: its integer scale and current
// mode, complete once `done` has arrived.
class WaylandOutput {
public:
    WaylandOutput(wl_registry* registry, std::uint32_t globalName, std::uint32_t version, WaylandEvents& events);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    std::uint32_t globalName() const { return m_globalName; }
    // Still owned by this object; a caller must not destroy it.
    wl_output* output() const { return m_output; }
    bool described() const { return m_described; }
    int scale() const { return m_scale; }
    // The current mode in pixels, 0 until known.
    int modeWidth() const { return m_modeWidth; }
    int modeHeight() const { return m_modeHeight; }
    const std::string& name() const { return m_name; }

private:
    static void geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
        const char*, const char*, std::int32_t);
    static void mode(
        void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t);
    static void done(void* data, wl_output*);
    static void scaleChanged(void* data, wl_output*, std::int32_t factor);
    static void named(void* data, wl_output*, const char* name);
    static void description(void*, wl_output*, const char*);

    std::uint32_t m_globalName;
    wl_output* m_output;
    // Held by reference, so the receiver has to outlive this output.
    WaylandEvents& m_events;
    bool m_described = false;
    // Starts at 1, so dividing by it works even before a scale event arrives.
    int m_scale = 1;
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    std::string m_name;
};

} // namespace glimmer
