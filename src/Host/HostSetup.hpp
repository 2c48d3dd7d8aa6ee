#pragma once

#include "App/Options.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer::HostSetup {

enum class TargetKind { ownWindow, rootWindow, givenWindow };

struct Target {
    TargetKind kind = TargetKind::ownWindow;
    std::uint64_t windowId = 0; // for givenWindow only
};

// Which window to draw on, by the screen-saver conventions: --window-id wins,
// then --root (the window in $XSCREENSAVER_WINDOW when set, else the root
// window), else a window of our own. `xscreensaverWindow` is the variable's
// value or null; a value that is not a window id is an error, not a silent
// fall back to the root window behind a locker.
std::optional<Target> chooseTarget(const Options& options, const char* xscreensaverWindow, std::string& error);

// Settings previews arrive as a small foreign window with no preview flag.
bool isPreview(const Options& options, const Target& target, int pixelWidth, int pixelHeight);

// `Xft.dpi` from the RESOURCE_MANAGER string, when it holds a sane number.
std::optional<double> xftDpi(std::string_view resources);

// Pixels per point: the option, else Xft.dpi / 96, else 2 for windows beyond
// 2560 pixels, else 1.
double chooseScale(std::optional<double> option, std::optional<double> dpi, int pixelWidth, int pixelHeight);

} // namespace glimmer::HostSetup
