#pragma once

#include "App/FileSettingsStore.hpp"
#include "App/HostRun.hpp"
#include "App/Options.hpp"
#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "View/Clock.hpp"
#include "Wayland/IdleWatch.hpp"
#include "Wayland/WaylandGlobals.hpp"
#include "Wayland/WaylandOutput.hpp"
#include "Wayland/WaylandScreen.hpp"
#include "Wayland/WaylandSeat.hpp"

#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;

namespace glimmer {

// Plays the screen-saver framework on a Wayland compositor: the wall on
// every output, above everything else, until the user comes back. With an
// idle time it is the whole saver: it shows the wall when the compositor
// says the seat went idle and hides it again on activity.
class WaylandHost final : public WaylandEvents {
public:
    WaylandHost(const Options& options, std::ostream& err);
    ~WaylandHost() override;
    WaylandHost(const WaylandHost&) = delete;
    WaylandHost& operator=(const WaylandHost&) = delete;

    // The process exit status: 0 after input or a signal, 1 after any
    // failure, which has been reported as one line.
    int run();

    void userActivity() override;
    void idleBegan() override { m_wallWanted = true; }
    void idleEnded() override { m_wallWanted = false; }
    void outputDescribed() override { m_outputsChanged = true; }
    void failure(const char* message) override { m_run.fail(message); }

private:
    bool open();
    bool watchIdleTime();
    // Brings the screens in line with the outputs and whether the wall is wanted.
    void syncScreens();
    void runFrames(double now);
    bool dispatch(double now);
    bool connectionLost();
    bool idleMode() const { return m_options.waylandIdle.has_value(); }

    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
    static void globalRemove(void* data, wl_registry*, std::uint32_t name);

    Options m_options;
    HostRun m_run;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    WaylandGlobals m_globals;
    std::optional<WaylandSetup::Shell> m_shell;
    std::vector<std::unique_ptr<WaylandOutput>> m_outputs;
    std::vector<std::unique_ptr<WaylandSeat>> m_seats;
    std::unique_ptr<IdleWatch> m_idle;
    const WaylandSeat* m_idleSeat = nullptr;

    SteadyClock m_clock;
    RandomSource m_random;
    FileSettingsStore m_settings;
    gfx::TextRenderer m_text;
    std::unique_ptr<WaylandScreen::Shared> m_shared;
    std::vector<std::unique_ptr<WaylandScreen>> m_screens;
    // Outputs whose surface the compositor closed: left alone until the
    // wall is shown afresh.
    std::set<std::uint32_t> m_refused;
    bool m_wallWanted = false;
    bool m_outputsChanged = false;
};

// The Wayland mode of the command line.
int runWayland(const Options& options, std::ostream& err);

} // namespace glimmer
