/*
 * Checks how command-line options, the XSCREENSAVER_WINDOW value, the Xft.dpi resource and the
 * window size decide what the host draws into and at what scale. Options are parsed first, and the
 * result feeds the choice of target and the preview test. The inputs are plain values, so no X
 * server is needed.
 */
#include "Host/HostSetup.hpp"

#include <gtest/gtest.h>

using namespace glimmer;
using namespace glimmer::HostSetup;

namespace {

// Parses arguments that are expected to be valid. An error is recorded as a test failure, but the
// options are still returned so the caller can go on.
Options parsed(std::vector<std::string> args)
{
    auto result = parseOptions(args);
    EXPECT_EQ(result.error, "") << args.front();
    return result.options;
}

// A null variable stands for one that is not set, which is distinct from an empty one.
struct TargetCase {
    std::vector<std::string> args;
    const char* variable;
    TargetKind kind;
    std::uint64_t id;
};

TEST(HostSetup, ChoosesTheWindowByTheScreenSaverConventions)
{
    // The rows fix the order of precedence. An explicit window id wins over the variable and over
    // a later --window; between --window and --root, the later one wins. The variable counts with
    // --root, where unset and empty both mean the root window. Ids may be hexadecimal or decimal:
    // 0x2a00007 equals 44040199.
    const TargetCase cases[] = {
        { { "--window" }, "0x42", TargetKind::ownWindow, 0 },
        { { "--root" }, nullptr, TargetKind::rootWindow, 0 },
        { { "--root" }, "", TargetKind::rootWindow, 0 },
        { { "--root" }, "0x2a00007", TargetKind::givenWindow, 0x2a00007 },
        { { "-root" }, "44040199", TargetKind::givenWindow, 44040199 },
        { { "-root", "-window-id", "0x10" }, "0x42", TargetKind::givenWindow, 0x10 },
        { { "--window-id", "77", "--window" }, nullptr, TargetKind::givenWindow, 77 },
        { { "--window", "--root" }, "12", TargetKind::givenWindow, 12 },
    };
    for (const auto& c : cases) {
        std::string error;
        auto target = chooseTarget(parsed(c.args), c.variable, error);
        ASSERT_TRUE(target) << c.args.front() << ": " << error;
        EXPECT_EQ(target->kind, c.kind) << c.args.front() << " " << (c.variable ? c.variable : "(unset)");
        EXPECT_EQ(target->windowId, c.id) << c.args.front();
    }
}

TEST(HostSetup, ABadXscreensaverWindowIsAnErrorNotTheRootWindow)
{
    // The values cover text, a prefix without digits, a negative number, zero, 2^32 (one past 32
    // bits) and trailing space.
    for (const char* variable : { "zz", "0x", "-5", "0", "0x100000000", "12 " }) {
        std::string error;
        EXPECT_FALSE(chooseTarget(parsed({ "--root" }), variable, error)) << variable;
        EXPECT_NE(error.find("XSCREENSAVER_WINDOW"), std::string::npos);
    }
}

TEST(HostSetup, BadWindowScaleAndThreadOptionsAreRejected)
{
    // The lists include options whose value is absent and numbers beyond either limit. NaN needs
    // its own case because it compares false with both limits.
    for (auto args : std::vector<std::vector<std::string>> { { "--window-id", "0" }, { "--window-id", "x" },
             { "--window-id" }, { "--scale", "0" }, { "--scale", "0.1" }, { "--scale", "9" }, { "--scale", "nan" },
             { "--fps=1" }, { "--threads", "0" }, { "--threads", "3" }, { "--threads", "two" }, { "--threads" } })
        EXPECT_NE(parseOptions(args).error, "") << args.front() << " " << args.back();
    EXPECT_EQ(parsed({ "-scale", "1.5" }).scale, 1.5);
    EXPECT_TRUE(parsed({ "-fps" }).fps);
    EXPECT_EQ(parsed({}).threads, 1);
    EXPECT_EQ(parsed({ "--threads", "2" }).threads, 2);
}

TEST(HostSetup, SmallGivenWindowsAndThePreviewFlagMakeAPreview)
{
    const Target given { TargetKind::givenWindow, 5 };
    const Target own { TargetKind::ownWindow, 0 };
    const Target root { TargetKind::rootWindow, 0 };
    Options byId = parsed({ "--window-id", "5" });
    // Being under 960 wide or under 600 high is enough: 959 by 2000 and 2000 by 599 are previews,
    // 960 by 600 is not.
    EXPECT_TRUE(isPreview(byId, given, 725, 407));
    EXPECT_TRUE(isPreview(byId, given, 959, 2000));
    EXPECT_TRUE(isPreview(byId, given, 2000, 599));
    EXPECT_FALSE(isPreview(byId, given, 960, 600));
    // A small window from the screen-saver daemon is a small monitor, not a preview.
    EXPECT_FALSE(isPreview(parsed({ "--root" }), given, 725, 407));
    EXPECT_FALSE(isPreview(parsed({ "--root" }), root, 640, 480));
    EXPECT_FALSE(isPreview(parsed({ "--window" }), own, 1280, 720));
    EXPECT_TRUE(isPreview(parsed({ "--window", "--preview" }), own, 1280, 720));
}

TEST(HostSetup, ReadsXftDpiFromTheResourceString)
{
    EXPECT_EQ(xftDpi("Xft.dpi:\t144\n"), 144);
    EXPECT_EQ(xftDpi("Xft.antialias:\t1\nXft.dpi: 192 \nXft.hinting:\t1\n"), 192);
    EXPECT_EQ(xftDpi("Xft.dpi:\t120.5"), 120.5);
    // Rejected values give nullopt, not 0, so the caller can fall through to the next source of
    // scale. The last two check that similar names do not match.
    for (const char* bad : { "", "Xft.dpi:", "Xft.dpi:\tlarge\n", "Xft.dpi:\t0\n", "Xft.dpi:\t-96\n", "Xft.dpi:\t1e9\n",
             "Xft.dpiX:\t96\n", "*Xft.dpi2:\t96\n" })
        EXPECT_EQ(xftDpi(bad), std::nullopt) << bad;
}

TEST(HostSetup, ScaleComesFromTheOptionThenXftDpiThenTheWindowSize)
{
    // Dpi is divided by 96, so 144 gives 1.5. A dpi of 96 keeps scale 1 even at 3840 by 2160, so
    // size counts when no dpi is known; there the step lies between 2560 and 2561 on the longer
    // side, portrait included.
    EXPECT_EQ(chooseScale(1.5, 192, 3840, 2160), 1.5);
    EXPECT_EQ(chooseScale(std::nullopt, 144, 1920, 1080), 1.5);
    EXPECT_EQ(chooseScale(std::nullopt, 96, 3840, 2160), 1);
    EXPECT_EQ(chooseScale(std::nullopt, std::nullopt, 3840, 2160), 2);
    EXPECT_EQ(chooseScale(std::nullopt, std::nullopt, 1440, 2561), 2);
    EXPECT_EQ(chooseScale(std::nullopt, std::nullopt, 2560, 1600), 1);
}

} // namespace
