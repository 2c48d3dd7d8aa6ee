#pragma once

#include "App/Options.hpp"

#include <cstdint>
#include <optional>

namespace glimmer::WaylandSetup {

// Wayland when asked for, and by default on a Wayland desktop unless an X11
// window was named. `waylandDisplay` is $WAYLAND_DISPLAY or null.
bool wantsWayland(const Options& options, const char* waylandDisplay);

// How the wall gets above everything on one output: the overlay layer where
// the compositor has one, else a fullscreen window.
enum class Shell { layerShell, xdgToplevel };
std::optional<Shell> chooseShell(bool hasLayerShell, bool hasXdgShell);

// Where idle time is learnt from: the standard protocol first.
enum class IdleSource { extIdleNotify, kdeIdle };
std::optional<IdleSource> chooseIdleSource(bool hasExtIdleNotify, bool hasKdeIdle);

// Buffer pixels for `logical` surface units at the compositor's scale.
int bufferPixels(int logical, double scale);

// Pixels per point: the option, else the compositor's scale when it is
// above 1, else 2 for buffers beyond 2560 pixels, as on X11, else 1.
double pixelsPerPoint(std::optional<double> option, double outputScale, int bufferWidth, int bufferHeight);

// Idle time in whole milliseconds, as the idle protocols take it.
std::uint32_t idleMilliseconds(double seconds);

} // namespace glimmer::WaylandSetup
