#pragma once

#include "Wayland/WaylandGlobals.hpp"
#include "Wayland/WaylandSetup.hpp"

#include <cstdint>

struct wl_seat;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;

namespace glimmer {

// Asks the compositor to say when a seat has been idle for a while and when
// it is in use again, through whichever idle protocol it offers.
class IdleWatch {
public:
    IdleWatch(const WaylandGlobals& globals, WaylandSetup::IdleSource source, wl_seat* seat, std::uint32_t milliseconds,
        WaylandEvents& events);
    ~IdleWatch();
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

private:
    static void idled(void* data, ext_idle_notification_v1*);
    static void resumed(void* data, ext_idle_notification_v1*);
    static void kdeIdle(void* data, org_kde_kwin_idle_timeout*);
    static void kdeResumed(void* data, org_kde_kwin_idle_timeout*);

    WaylandEvents& m_events;
    ext_idle_notification_v1* m_notification = nullptr;
    org_kde_kwin_idle_timeout* m_kdeTimeout = nullptr;
};

} // namespace glimmer
