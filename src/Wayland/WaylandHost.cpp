/*
 * Runs the wall on a Wayland display from a single loop. open() connects, binds the globals and
 * picks a shell, then run() repeats syncScreens(), runFrames() and dispatch() until the run ends
 * or the connection fails. Callbacks fired during dispatch change the outputs, the seats and
 * m_wallWanted, and the next syncScreens() creates or drops screens to match. Failures go through
 * m_run, which also supplies the exit status.
 */
#include "Wayland/WaylandHost.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ext-idle-notify-v1-client.h>
#include <fractional-scale-v1-client.h>
#include <kde-idle-client.h>
#include <ostream>
#include <poll.h>
#include <unistd.h>
#include <viewporter-client.h>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-shell-client.h>

namespace glimmer {

namespace {

    // Binds at the lower of the two versions: asking for more than is offered is a protocol error,
    // and more than wanted could bring events the listeners do not handle. Offered 6 and wanted 4
    // gives 4.
    template <typename T>
    T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted)
    {
        return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
    }

    // The pong must echo the serial, or the compositor may treat the client as unresponsive.
    void ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }

} // namespace

WaylandHost::WaylandHost(const Options& options, std::ostream& err)
    : m_options(options)
    , m_run(err)
    , m_random(options.randomSeed ? RandomSource(*options.randomSeed) : RandomSource())
    , m_settings(FileSettingsStore::defaultLocation())
{
    m_settings.writeInBackground(true);
}

WaylandHost::~WaylandHost()
{
    // Users go before what they use: screens refer to outputs, and the idle watch was made from a
    // seat.
    m_screens.clear();
    m_idle.reset();
    m_seats.clear();
    m_outputs.clear();
    // Without a connection no proxy exists. Otherwise they must be destroyed before the
    // disconnect, which frees the display they belong to.
    if (m_display) {
        WaylandGlobals& g = m_globals;
        if (g.compositor)
            wl_compositor_destroy(g.compositor);
        if (g.shm)
            wl_shm_destroy(g.shm);
        if (g.xdgShell)
            xdg_wm_base_destroy(g.xdgShell);
        if (g.layerShell)
            zwlr_layer_shell_v1_destroy(g.layerShell);
        if (g.viewporter)
            wp_viewporter_destroy(g.viewporter);
        if (g.fractionalScale)
            wp_fractional_scale_manager_v1_destroy(g.fractionalScale);
        if (g.idleNotifier)
            ext_idle_notifier_v1_destroy(g.idleNotifier);
        if (g.kdeIdle)
            org_kde_kwin_idle_destroy(g.kdeIdle);
        if (m_registry)
            wl_registry_destroy(m_registry);
        // Sends the queued destroy requests while the socket is still open.
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
}

// In idle mode this only lowers the flag. The screens are destroyed later in syncScreens(),
// because the caller may be one of them in the middle of handling an event.
void WaylandHost::userActivity()
{
    if (idleMode())
        m_wallWanted = false;
    else
        m_run.quit(0);
}

// Called once per announced global, at startup and again when something is plugged in. Singletons
// keep the first offer, while outputs and seats are collected, each with the registry name that
// globalRemove() later matches.
void WaylandHost::global(
    void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto* self = static_cast<WaylandHost*>(data);
    WaylandGlobals& g = self->m_globals;
    // A string_view makes == compare the text rather than the pointers.
    const std::string_view is = interface;
    if (is == wl_compositor_interface.name && !g.compositor) {
        g.compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name && !g.shm) {
        g.shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name && !g.xdgShell) {
        static const xdg_wm_base_listener listener { .ping = &ping };
        g.xdgShell = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(g.xdgShell, &listener, self);
    } else if (is == zwlr_layer_shell_v1_interface.name && !g.layerShell) {
        g.layerShell = bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 3);
    } else if (is == wp_viewporter_interface.name && !g.viewporter) {
        g.viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (is == wp_fractional_scale_manager_v1_interface.name && !g.fractionalScale) {
        g.fractionalScale = bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is == ext_idle_notifier_v1_interface.name && !g.idleNotifier) {
        g.idleNotifier = bind<ext_idle_notifier_v1>(registry, name, ext_idle_notifier_v1_interface, version, 1);
    } else if (is == org_kde_kwin_idle_interface.name && !g.kdeIdle) {
        g.kdeIdle = bind<org_kde_kwin_idle>(registry, name, org_kde_kwin_idle_interface, version, 1);
    } else if (is == wl_output_interface.name) {
        self->m_outputs.push_back(std::make_unique<WaylandOutput>(registry, name, version, *self));
    } else if (is == wl_seat_interface.name) {
        self->m_seats.push_back(std::make_unique<WaylandSeat>(registry, name, version, *self));
    }
}

void WaylandHost::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto* self = static_cast<WaylandHost*>(data);
    // An unplugged monitor takes its wall, engine and all, with it.
    std::erase_if(self->m_screens, [&](const auto& s) { return s->output().globalName() == name; });
    // After the screens, since they hold references to these outputs.
    std::erase_if(self->m_outputs, [&](const auto& o) { return o->globalName() == name; });
    // The registry may reuse a name, and a new output must not inherit an old refusal.
    self->m_refused.erase(name);
    if (self->m_idleSeat && self->m_idleSeat->globalName() == name) {
        // The watch goes before its seat is erased below; an empty m_idle also tells syncScreens()
        // to look for another seat.
        self->m_idle.reset();
        self->m_idleSeat = nullptr;
    }
    std::erase_if(self->m_seats, [&](const auto& s) { return s->globalName() == name; });
}

// The order matters: the checks need the globals from the round trips, watchIdleTime() needs the
// seats, and the shared screen context needs the chosen shell.
bool WaylandHost::open()
{
    if (!m_run.watchSignals())
        return false;

    // Read for the error message only; wl_display_connect(nullptr) consults the variable itself
    // and falls back to wayland-0.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return m_run.fail(std::string("cannot connect to the Wayland display '") + (name && *name ? name : "wayland-0")
            + "'; use --snapshot FILE.png to render without a display");

    static const wl_registry_listener listener { .global = &WaylandHost::global,
        .global_remove = &WaylandHost::globalRemove };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);
    // The globals, then what the outputs and seats say about themselves.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0)
        return connectionLost();

    const WaylandGlobals& g = m_globals;
    if (!g.compositor || !g.shm)
        return m_run.fail("the Wayland compositor offers no shared-memory surfaces (wl_compositor and wl_shm)");
    // bind() accepts a lower version when that is what is offered, so the version has to be
    // checked here; damage in buffer coordinates starts at 4.
    if (wl_compositor_get_version(g.compositor) < WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        return m_run.fail("the Wayland compositor is too old (wl_compositor version 4 or later is needed)");
    m_shell = WaylandSetup::chooseShell(g.layerShell, g.xdgShell);
    if (!m_shell)
        return m_run.fail(
            "the Wayland compositor offers no way to show the wall (neither wlr layer-shell nor xdg-shell)");
    if (idleMode() && !watchIdleTime())
        return false;

    m_shared = std::make_unique<WaylandScreen::Shared>(
        WaylandScreen::Shared { m_globals, *m_shell, m_options, m_clock, m_random, m_settings, m_text, *this });
    // In idle mode the wall starts hidden.
    m_wallWanted = !idleMode();
    return true;
}

// Watches the first seat in the list. Both callers test idleMode() beforehand, as the idle option
// is dereferenced here without a check.
bool WaylandHost::watchIdleTime()
{
    auto source = WaylandSetup::chooseIdleSource(m_globals.idleNotifier, m_globals.kdeIdle);
    if (!source)
        return m_run.fail(
            "the Wayland compositor reports no idle time (neither ext-idle-notify-v1 nor org_kde_kwin_idle); "
            "run glimmerdeck --wayland from an idle daemon instead");
    if (m_seats.empty())
        return m_run.fail("the Wayland compositor has no seat whose idle time could be watched");
    m_idleSeat = m_seats.front().get();
    m_idle = std::make_unique<IdleWatch>(
        m_globals, *source, m_idleSeat->seat(), WaylandSetup::idleMilliseconds(*m_options.waylandIdle), *this);
    return true;
}

// Reports why the connection broke and ends the run. EPROTO means the compositor rejected a
// request, so its code and interface are added; the interface can be null when the object is no
// longer known.
bool WaylandHost::connectionLost()
{
    int error = wl_display_get_error(m_display);
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        std::uint32_t id = 0;
        std::uint32_t code = wl_display_get_protocol_error(m_display, &interface, &id);
        return m_run.fail(std::string("the Wayland compositor reported a protocol error ") + std::to_string(code)
            + " on " + (interface ? interface->name : "an unknown object"));
    }
    return m_run.fail(std::string("lost the connection to the Wayland compositor")
        + (error ? std::string(": ") + std::strerror(error) : std::string()));
}

// Runs between dispatches, so no screen is destroyed from within its own callback.
void WaylandHost::syncScreens()
{
    std::erase_if(m_screens, [&](const auto& s) {
        // Remembers the output of a closed screen, or the loop below would open a new one there at
        // once.
        if (s->closed())
            m_refused.insert(s->output().globalName());
        return s->closed();
    });
    // The watched seat went away: watch another.
    if (!m_idle && idleMode() && !m_seats.empty() && !watchIdleTime())
        return;
    if (!m_wallWanted) {
        m_screens.clear();
        // Refusals last for one showing; the next time the wall is wanted, those outputs take part
        // again.
        m_refused.clear();
        return;
    }
    for (const auto& output : m_outputs) {
        // An output is skipped until its description is complete.
        if (!output->described() || m_refused.contains(output->globalName()))
            continue;
        auto shown = std::find_if(
            m_screens.begin(), m_screens.end(), [&](const auto& s) { return &s->output() == output.get(); });
        if (shown == m_screens.end())
            m_screens.push_back(std::make_unique<WaylandScreen>(*m_shared, *output));
        else if (m_outputsChanged)
            (*shown)->outputChanged();
    }
    // Cleared after the loop so that every existing screen hears of the change.
    m_outputsChanged = false;
}

void WaylandHost::runFrames(double now)
{
    // running() is asked again for each screen, so a run ended during one frame draws no more.
    for (auto& screen : m_screens)
        if (m_run.running() && screen->ready() && now >= screen->nextDue())
            screen->frame(now);
}

// One round of waiting and event handling; false ends the loop. Once wl_display_prepare_read()
// succeeds, each path must either read or cancel, or the display stays marked as being read.
bool WaylandHost::dispatch(double now)
{
    // Events already queued come first: they may change what is due.
    if (wl_display_prepare_read(m_display) != 0)
        return wl_display_dispatch_pending(m_display) < 0 ? connectionLost() : true;
    // Sleep until the compositor speaks, a signal comes, or the next frame
    // of a screen that may draw is due.
    std::optional<double> wait;
    // Takes the earliest due time, with overdue screens counting as zero: at 10.0, screens due at
    // 10.25 and 10.5 give 0.25. With no screen ready, wait stays empty and the poll has no
    // timeout.
    for (const auto& screen : m_screens)
        if (screen->ready())
            wait = std::min(wait.value_or(1e9), std::max(0.0, screen->nextDue() - now));
    // Requests must leave before sleeping, or the compositor might never answer. EAGAIN means the
    // socket is full; the rest stays queued for a later flush.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(m_display);
        return connectionLost();
    }
    pollfd fds[2] = { { wl_display_get_fd(m_display), POLLIN, 0 }, { m_run.signalFd(), POLLIN, 0 } };
    timespec timeout {};
    // Splits seconds for timespec: 1.25 becomes 1 s and 250000000 ns.
    if (wait)
        timeout = { static_cast<time_t>(*wait), static_cast<long>(std::fmod(*wait, 1.0) * 1e9) };
    int ready = ppoll(fds, 2, wait ? &timeout : nullptr, nullptr);
    // Errors and hangups are read as well, so that a broken connection is reported.
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(m_display) < 0)
            return connectionLost();
    } else {
        wl_display_cancel_read(m_display);
    }
    // An interrupted wait is an ordinary wake-up.
    if (ready < 0 && errno != EINTR)
        return m_run.fail("waiting for the compositor failed");
    if (ready > 0 && (fds[1].revents & POLLIN))
        m_run.takeSignal();
    // Reading only queued the events; their callbacks run here.
    if (wl_display_dispatch_pending(m_display) < 0)
        return connectionLost();
    return true;
}

int WaylandHost::run()
{
    if (!open())
        return m_run.exitStatus();
    while (m_run.running()) {
        syncScreens();
        runFrames(m_clock.now());
        // Checked again because the steps above may have ended the run, and dispatch() could then
        // sleep indefinitely. The clock is read afresh so that drawing time shortens the wait.
        if (!m_run.running() || !dispatch(m_clock.now()))
            break;
    }
    return m_run.exitStatus();
}

int runWayland(const Options& options, std::ostream& err)
{
    WaylandHost host(options, err);
    return host.run();
}

} // namespace glimmer
