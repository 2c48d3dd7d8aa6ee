/*
 * Subscribes to one of two idle protocols and forwards both to the same idleBegan() and
 * idleEnded() calls, so the receiver need not know which is in use. The constructor fills the
 * proxy pointer of the chosen protocol and the destructor releases whichever is set. The object's
 * address is the callbacks' user data, so it must stay alive and in place while subscribed.
 */
#include "Wayland/IdleWatch.hpp"

#include <ext-idle-notify-v1-client.h>
#include <kde-idle-client.h>

namespace glimmer {

IdleWatch::IdleWatch(const WaylandGlobals& globals, WaylandSetup::IdleSource source, wl_seat* seat,
    std::uint32_t milliseconds, WaylandEvents& events)
    : m_events(events)
{
    if (source == WaylandSetup::IdleSource::extIdleNotify) {
        // Static because libwayland keeps the pointer to the listener rather than a copy.
        static const ext_idle_notification_v1_listener listener {
            .idled = &IdleWatch::idled,
            .resumed = &IdleWatch::resumed,
        };
        m_notification = ext_idle_notifier_v1_get_idle_notification(globals.idleNotifier, milliseconds, seat);
        ext_idle_notification_v1_add_listener(m_notification, &listener, this);
    } else {
        static const org_kde_kwin_idle_timeout_listener listener {
            .idle = &IdleWatch::kdeIdle,
            .resumed = &IdleWatch::kdeResumed,
        };
        // The KDE request takes the seat before the timeout, the reverse of the ext request above.
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(globals.kdeIdle, seat, milliseconds);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &listener, this);
    }
}

IdleWatch::~IdleWatch()
{
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_kdeTimeout)
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
}

void IdleWatch::idled(void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->m_events.idleBegan(); }

void IdleWatch::resumed(void* data, ext_idle_notification_v1*) { static_cast<IdleWatch*>(data)->m_events.idleEnded(); }

void IdleWatch::kdeIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleWatch*>(data)->m_events.idleBegan(); }

void IdleWatch::kdeResumed(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<IdleWatch*>(data)->m_events.idleEnded();
}

} // namespace glimmer
