/*
 * Checks the decisions made before and around a Wayland session as plain function calls, with no
 * compositor. Option parsing comes first, since the host choice takes parsed options. The
 * remaining tests cover the pick of shell and idle protocol, the pixel scale, and the filter that
 * tells real pointer motion from a twitch. Only that last one keeps state between calls.
 */
#include "Wayland/PointerTravel.hpp"
#include "Wayland/WaylandSetup.hpp"

#include <gtest/gtest.h>

using namespace glimmer;
using namespace glimmer::WaylandSetup;

namespace {

// For arguments that should parse. It uses EXPECT because gtest's ASSERT macros cannot return from
// a function with a result.
Options parsed(const std::vector<std::string>& args)
{
    auto result = parseOptions(args);
    EXPECT_EQ(result.error, "");
    return result.options;
}

struct HostChoice {
    std::vector<std::string> args;
    const char* waylandDisplay;
    bool wayland;
};

TEST(WaylandSetup, WaylandWhenAskedOrOnAWaylandDesktopUnlessAnX11WindowIsNamed)
{
    // An unset and an empty WAYLAND_DISPLAY count the same, and a named X11 window outweighs a set
    // one.
    const HostChoice cases[] = {
        { {}, nullptr, false },
        { {}, "", false },
        { {}, "wayland-1", true },
        { { "--theme", "lcars" }, "wayland-1", true },
        { { "--wayland" }, nullptr, true },
        { { "--wayland-idle", "300" }, nullptr, true },
        // What the X11 screen-saver daemons and the settings preview pass.
        { { "--root" }, "wayland-1", false },
        { { "--window-id", "0x400007" }, "wayland-1", false },
        { { "--window" }, "wayland-1", false },
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(wantsWayland(parsed(c.args), c.waylandDisplay), c.wayland)
            << line << "with WAYLAND_DISPLAY " << (c.waylandDisplay ? c.waylandDisplay : "unset");
    }
}

TEST(WaylandSetup, BadOrConflictingWaylandOptionsAreRefused)
{
    // The idle time is held to a range: 0.5 is too short, though 90.5 shows that fractions are
    // fine. 1e7 seconds would be 1e10 ms, more than 32 bits hold, while 1e6 seconds fits.
    const std::vector<std::string> bad[] = {
        { "--wayland-idle" },
        { "--wayland-idle", "0" },
        { "--wayland-idle", "0.5" },
        { "--wayland-idle", "-5" },
        { "--wayland-idle", "1e7" },
        { "--wayland-idle", "soon" },
        { "--wayland=1" },
        { "--wayland", "--root" },
        { "--window-id", "0x400007", "--wayland-idle", "60" },
    };
    for (const auto& args : bad)
        EXPECT_NE(parseOptions(args).error, "") << args.front() << " " << args.back();
    EXPECT_EQ(parsed({ "--wayland-idle", "90.5" }).waylandIdle, 90.5);
    EXPECT_EQ(idleMilliseconds(90.5), 90500u);
    EXPECT_EQ(idleMilliseconds(1e6), 1000000000u);
}

TEST(WaylandSetup, TheOverlayLayerIsPreferredAndTheStandardIdleProtocolToo)
{
    EXPECT_EQ(chooseShell(true, true), Shell::layerShell);
    EXPECT_EQ(chooseShell(false, true), Shell::xdgToplevel);
    EXPECT_EQ(chooseShell(false, false), std::nullopt);
    EXPECT_EQ(chooseIdleSource(true, true), IdleSource::extIdleNotify);
    EXPECT_EQ(chooseIdleSource(false, true), IdleSource::kdeIdle);
    EXPECT_EQ(chooseIdleSource(false, false), std::nullopt);
}

TEST(WaylandSetup, PixelsPerPointFollowTheCompositorsScale)
{
    struct Case {
        std::optional<double> option;
        double outputScale;
        int width, height;
        double expected;
    };
    // An explicit option beats the compositor's scale, and a scale of 2 on a 4K output is not
    // doubled again. The portrait row has only its height beyond the usual, so width alone does
    // not decide.
    const Case cases[] = {
        { std::nullopt, 1, 1920, 1080, 1 },
        { std::nullopt, 2, 3840, 2160, 2 },
        { std::nullopt, 1.5, 2880, 1620, 1.5 },
        // A 4K monitor the compositor leaves at scale 1 is treated as on X11.
        { std::nullopt, 1, 3840, 2160, 2 },
        { std::nullopt, 1, 1440, 2561, 2 },
        { 1.25, 2, 3840, 2160, 1.25 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(pixelsPerPoint(c.option, c.outputScale, c.width, c.height), c.expected)
            << c.width << "x" << c.height << " at " << c.outputScale;
    EXPECT_EQ(bufferPixels(1280, 1.5), 1920);
    // 1707 × 1.25 is 2133.75, which becomes 2134. An empty size still gives one pixel, as a buffer
    // cannot have none.
    EXPECT_EQ(bufferPixels(1707, 1.25), 2134);
    EXPECT_EQ(bufferPixels(0, 2), 1);
}

TEST(PointerTravel, OnlyMotionBeyondAFewPixelsFromWhereThePointerEnteredCounts)
{
    PointerTravel travel;
    // Motion before any entry (the wall appeared under a resting pointer
    // whose entry was lost) only sets the origin.
    EXPECT_FALSE(travel.moved(500, 500));
    // Six pixels on each axis, about 8.5 in a straight line, still stay within the limit.
    EXPECT_FALSE(travel.moved(506, 506));
    // Distance is taken from the origin, not from the last position: 11 pixels from (500, 500),
    // though only 5 and 6 from the previous point.
    EXPECT_TRUE(travel.moved(511, 500));

    travel.enter(100, 100);
    EXPECT_FALSE(travel.moved(103, 97));
    // Exactly the threshold does not count; the next line goes one pixel further, in the negative
    // direction.
    EXPECT_FALSE(travel.moved(100 + PointerTravel::threshold, 100));
    EXPECT_TRUE(travel.moved(100, 100 - PointerTravel::threshold - 1));
    // A new entry (another output's wall) starts from where it entered.
    travel.enter(0, 0);
    // Measured from the old entry at (100, 100) this would be far beyond the threshold.
    EXPECT_FALSE(travel.moved(4, 4));
}

} // namespace
