/*
 * Turns options, environment text and window size into the choices X11Host starts from, working
 * from the arguments alone and making no X calls. The target comes first, before there is a
 * connection; the DPI is read once connected, and scale and preview follow when the window's size
 * is known.
 */
#include "Host/HostSetup.hpp"

#include <charconv>
#include <cmath>

namespace glimmer::HostSetup {

std::optional<Target> chooseTarget(const Options& options, const char* xscreensaverWindow, std::string& error)
{
    if (options.windowId)
        return Target { TargetKind::givenWindow, *options.windowId };
    if (!options.root)
        return Target { TargetKind::ownWindow, 0 };
    if (!xscreensaverWindow || !*xscreensaverWindow)
        return Target { TargetKind::rootWindow, 0 };
    auto id = parseUnsigned(xscreensaverWindow);
    // Zero is None in X and ids are 32 bits wide, so 0x100000000 is refused rather than cut down
    // to some other id.
    if (!id || *id == 0 || *id > 0xFFFFFFFFu) {
        error = "XSCREENSAVER_WINDOW is not a window id: '" + std::string(xscreensaverWindow) + "'";
        return std::nullopt;
    }
    return Target { TargetKind::givenWindow, *id };
}

bool isPreview(const Options& options, const Target& target, int pixelWidth, int pixelHeight)
{
    if (options.preview)
        return true;
    // One short side is enough: 1920x500 is a preview, 960x600 is not. A window from
    // XSCREENSAVER_WINDOW leaves options.windowId unset, so its size does not count.
    return options.windowId && target.kind == TargetKind::givenWindow && (pixelWidth < 960 || pixelHeight < 600);
}

std::optional<double> xftDpi(std::string_view resources)
{
    constexpr std::string_view key = "Xft.dpi:";
    while (!resources.empty()) {
        auto eol = resources.find('\n');
        std::string_view line = resources.substr(0, eol);
        resources = eol == std::string_view::npos ? std::string_view {} : resources.substr(eol + 1);
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        double dpi = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
        // The number must fill the trimmed value, so "96dpi" is refused. The first matching line
        // decides: a bad one ends the search. NaN would pass both range tests, hence isfinite.
        if (ec != std::errc {} || end != line.data() + line.size() || !std::isfinite(dpi) || dpi < 24 || dpi > 768)
            return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

double chooseScale(std::optional<double> option, std::optional<double> dpi, int pixelWidth, int pixelHeight)
{
    if (option)
        return *option;
    if (dpi)
        return *dpi / 96.0;
    // The limit itself stays at 1: 2560x1440 gives 1, 3840x2160 gives 2.
    return pixelWidth > 2560 || pixelHeight > 2560 ? 2.0 : 1.0;
}

} // namespace glimmer::HostSetup
