/*
 * Pure decisions and unit conversions, free of Wayland calls: each result depends only on the
 * arguments.
 */
#include "Wayland/WaylandSetup.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer::WaylandSetup {

bool wantsWayland(const Options& options, const char* waylandDisplay)
{
    // An explicit request wins even over a named X11 target.
    if (options.wayland)
        return true;
    // An empty display variable counts as unset.
    return !options.x11Target && waylandDisplay && *waylandDisplay;
}

std::optional<Shell> chooseShell(bool hasLayerShell, bool hasXdgShell)
{
    if (hasLayerShell)
        return Shell::layerShell;
    if (hasXdgShell)
        return Shell::xdgToplevel;
    return std::nullopt;
}

std::optional<IdleSource> chooseIdleSource(bool hasExtIdleNotify, bool hasKdeIdle)
{
    if (hasExtIdleNotify)
        return IdleSource::extIdleNotify;
    if (hasKdeIdle)
        return IdleSource::kdeIdle;
    return std::nullopt;
}

// Rounds to the nearest pixel, so 1707 at 1.5 is 2560.5 and becomes 2561; the floor of 1 avoids an
// empty buffer.
int bufferPixels(int logical, double scale) { return std::max(1, static_cast<int>(std::lround(logical * scale))); }

double pixelsPerPoint(std::optional<double> option, double outputScale, int bufferWidth, int bufferHeight)
{
    if (option)
        return *option;
    if (outputScale > 1)
        return outputScale;
    // The limit is exclusive: 2560 gives 1, 2561 gives 2.
    return bufferWidth > 2560 || bufferHeight > 2560 ? 2.0 : 1.0;
}

std::uint32_t idleMilliseconds(double seconds)
{
    // 0.0004 s rounds to 0 and is raised to 1; the upper bound still fits in 32 unsigned bits.
    return static_cast<std::uint32_t>(std::clamp(std::lround(seconds * 1000), 1L, 4'000'000'000L));
}

} // namespace glimmer::WaylandSetup
