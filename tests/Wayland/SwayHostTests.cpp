#include "HeadlessSway.hpp"
#include "Support/Eventually.hpp"

#include "Theme/ThemePalette.hpp"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace glimmer;
using namespace glimmer::test;
using namespace testing_support;

namespace {

bool exitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// A sanitizer's leak check at exit takes time that is not the saver's own.
#ifdef GLIMMER_SANITIZED
constexpr double exitAllowance = 5; // seconds
#else
constexpr double exitAllowance = 1;
#endif

const std::vector<std::string> seeds { "--theme", "lcars", "--random-seed", "11", "--seed", "7" };
const ThemePalette lcars = ThemePalette::palette(ThemeKind::lcars);

// Two outputs of different sizes, each of which should get a wall of its own size.
class SaverOnSway : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.ok()) << "sway did not start: " << sway.log();
        binary = sway.install(GLIMMER_BINARY, "glimmerdeck");
        suppressions = sway.install(GLIMMER_SOURCE_DIR "/tests/lsan.supp", "lsan.supp");
    }

    std::unique_ptr<ChildProcess> saver(std::vector<std::string> args)
    {
        args.insert(args.begin(), binary);
        return sway.start(args,
            { "XDG_CONFIG_HOME=" + configHome(),
                "LSAN_OPTIONS=suppressions=" + suppressions + ":print_suppressions=0" },
            errPath());
    }

    Pixels snapshot(const std::string& size)
    {
        TempDir out;
        std::string png = out.path() + "/reference.png";
        std::vector<std::string> args { GLIMMER_BINARY, "--snapshot", png, "--size", size, "--at", "0.2" };
        args.insert(args.end(), seeds.begin(), seeds.end());
        ChildProcess run(args, { "XDG_CONFIG_HOME=" + out.path(), "WAYLAND_DISPLAY=" });
        EXPECT_TRUE(exitedWith(run.waitFor(30), 0));
        return readPng(png);
    }

    // True once the output shows the wall in a theme, as far as the backdrop tells.
    bool showsWallIn(const std::string& output, const ThemePalette& theme)
    {
        return showsTheWall(sway.screenshot(output), theme);
    }

    // The headless compositor has a keyboard only while wtype runs, and
    // clients learn of a new keyboard a round trip later: the key waits
    // until the saver can have it.
    bool pressKey() const { return sway.run({ "/usr/bin/wtype", "-s", "300", "x" }); }

    // Beside, not at, the installed binary's path: the saver keeps its last
    // theme in a glimmerdeck folder there.
    std::string configHome() const { return sway.dir() + "/config"; }

    std::string errPath() const { return sway.dir() + "/saver-stderr.txt"; }
    std::string err() const { return readFile(errPath()); }

    HeadlessSway sway { { "800x600", "640x480" } };
    std::string binary;
    std::string suppressions;
};

TEST_F(SaverOnSway, EachOutputShowsItsOwnWallANewOutputGetsOneAndAKeyEndsIt)
{
    const Pixels first = snapshot("800x600");
    const Pixels second = snapshot("640x480");
    ASSERT_GT(backdropShare(first, lcars), 0.01) << "the reference shows no background to compare";

    auto run = saver(seeds); // no --wayland: WAYLAND_DISPLAY chooses it
    for (const auto& [output, reference] :
        { std::pair { "HEADLESS-1", &first }, std::pair { "HEADLESS-2", &second } }) {
        double agreement = 0;
        EXPECT_TRUE(eventually([&] {
            return (agreement = backdropAgreement(*reference, sway.screenshot(output), lcars)) > 0.97;
        })) << output
            << " agrees with the reference frame of its size at " << agreement << "; " << err();
    }

    ASSERT_TRUE(sway.run({ "/usr/bin/swaymsg", "create_output" }));
    EXPECT_TRUE(eventually([&] { return showsWallIn("HEADLESS-3", lcars); })) << "the new output shows no wall";

    ASSERT_TRUE(pressKey());
    auto status = run->waitFor(1 + exitAllowance);
    ASSERT_TRUE(status) << "still running after a key press";
    EXPECT_TRUE(exitedWith(status, 0)) << err();
    EXPECT_EQ(err(), "");
}

// The share of aligned 2x2 blocks whose pixels differ: none in a picture
// drawn at half size and doubled by the compositor.
double detailShare(const Pixels& p)
{
    long detailed = 0, all = 0;
    for (int y = 0; y + 1 < p.height; y += 2)
        for (int x = 0; x + 1 < p.width; x += 2, ++all) {
            std::uint32_t c = p.at(x, y);
            detailed += p.at(x + 1, y) != c || p.at(x, y + 1) != c || p.at(x + 1, y + 1) != c;
        }
    return all ? double(detailed) / all : 0;
}

Pixels doubled(const Pixels& p)
{
    Pixels out { p.width * 2, p.height * 2, {} };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.data.push_back(p.at(x / 2, y / 2));
    return out;
}

TEST_F(SaverOnSway, AScaleChangeLaysTheWallOutAgainInPointsAndDrawsItSharp)
{
    const Pixels halfSize = doubled(snapshot("320x240"));
    const Pixels fullSize = snapshot("640x480");
    auto run = saver(seeds);
    ASSERT_TRUE(eventually([&] { return backdropAgreement(fullSize, sway.screenshot("HEADLESS-2"), lcars) > 0.97; }))
        << err();
    ASSERT_TRUE(sway.run({ "/usr/bin/swaymsg", "output", "HEADLESS-2", "scale", "2" }));
    // Same pixels, half the points: the 320x240 wall at twice the detail.
    // Rounded corners, grid lines and text edges drawn sharp differ from a
    // doubled small picture, hence the looser bound; the old picture would
    // still agree with the 640x480 wall.
    double half = 0, full = 0, detail = 0;
    EXPECT_TRUE(eventually([&] {
        Pixels shot = sway.screenshot("HEADLESS-2");
        half = backdropAgreement(halfSize, shot, lcars);
        full = backdropAgreement(fullSize, shot, lcars);
        detail = detailShare(shot);
        return half > 0.75 && full < 0.95 && detail > 0.02;
    })) << "agreement with the 320x240 wall "
        << half << ", with the 640x480 one " << full << ", detail " << detail << "; " << err();
    EXPECT_FALSE(run->waitFor(0)) << err();
}

TEST_F(SaverOnSway, EachOutputStartsOnItsOwnTheme)
{
    auto run = saver({ "--wayland" });
    auto themeOf = [&](const char* output) {
        Pixels shot = sway.screenshot(output);
        std::optional<ThemeKind> best;
        double bestShare = 0.01;
        for (auto kind : allThemeKinds) {
            double s = backdropShare(shot, ThemePalette::palette(kind));
            if (s > bestShare) {
                bestShare = s;
                best = kind;
            }
        }
        return best;
    };
    std::optional<ThemeKind> first, second;
    EXPECT_TRUE(eventually([&] { return (first = themeOf("HEADLESS-1")) && (second = themeOf("HEADLESS-2")); }))
        << err();
    EXPECT_NE(first, second);
    EXPECT_NE(readFile(configHome() + "/glimmerdeck/defaults").find("Glimmerdeck.lastTheme"), std::string::npos);
}

TEST_F(SaverOnSway, WithAnIdleTimeItShowsTheWallWhenIdleAndHidesItOnActivity)
{
    auto run = saver({ "--wayland-idle", "1", "--theme", "lcars" });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(showsWallIn("HEADLESS-2", lcars)) << "the wall came before the idle time was up";
    EXPECT_TRUE(eventually([&] { return showsWallIn("HEADLESS-2", lcars); })) << err();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(pressKey());
        EXPECT_TRUE(eventually([&] { return !showsWallIn("HEADLESS-1", lcars); }, 0.9))
            << "the wall stayed after a key, round " << round;
        EXPECT_FALSE(run->waitFor(0)) << "activity ended the saver instead of hiding the wall: " << err();
        EXPECT_TRUE(eventually([&] { return showsWallIn("HEADLESS-1", lcars); })) << "no wall after idling again";
    }

    run->signal(SIGTERM);
    auto status = run->waitFor(exitAllowance);
    ASSERT_TRUE(status) << "still running " << exitAllowance << " s after SIGTERM";
    EXPECT_TRUE(exitedWith(status, 0)) << err();
}

TEST_F(SaverOnSway, ALostCompositorEndsItWithAMessageAndStatusOne)
{
    auto run = saver({ "--wayland", "--theme", "lcars" });
    ASSERT_TRUE(eventually([&] { return showsWallIn("HEADLESS-1", lcars); })) << err();
    sway.crash();
    auto status = run->waitFor(2 + exitAllowance);
    ASSERT_TRUE(status) << "still running without its compositor";
    EXPECT_TRUE(exitedWith(status, 1));
    EXPECT_TRUE(err().starts_with("glimmerdeck: lost the connection to the Wayland compositor")) << err();
}

// The compositor's pointer exists only once the synthetic one has joined,
// and the saver learns of it a round trip later. So each script waits,
// nudges the pointer by a pixel (the saver sees it enter, wherever that
// is) and waits again before the gesture.
struct Gesture {
    const char* name;
    std::vector<std::string> pointerSteps; // empty for a key press
    bool ends;
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

const Gesture gestures[] = {
    { "keyPress", {}, true },
    { "button", { "click" }, true },
    { "scroll", { "scroll" }, true },
    { "pointerTravel", { "move", "25", "0" }, true },
    { "pointerTravelInSmallSteps", { "move", "4", "0", "move", "4", "0", "move", "4", "0" }, true },
    { "pointerTwitch", { "move", "3", "3", "move", "-2", "1" }, false },
};

class InputOnTheWall : public SaverOnSway, public ::testing::WithParamInterface<Gesture> { };

TEST_P(InputOnTheWall, EndsTheSaverWithStatusZeroUnlessThePointerBarelyMoved)
{
    const Gesture& g = GetParam();
    auto run = saver({ "--wayland", "--theme", "lcars" });
    ASSERT_TRUE(eventually([&] { return showsWallIn("HEADLESS-1", lcars); })) << err();
    if (g.pointerSteps.empty()) {
        ASSERT_TRUE(pressKey());
    } else {
        std::vector<std::string> script { sway.install(GLIMMER_VIRTUAL_POINTER, "virtual-pointer"), "sleep", "300",
            "move", "1", "1", "sleep", "300" };
        script.insert(script.end(), g.pointerSteps.begin(), g.pointerSteps.end());
        ASSERT_TRUE(sway.run(script));
    }
    auto status = run->waitFor(g.ends ? 1 + exitAllowance : 0.5);
    if (g.ends) {
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(exitedWith(status, 0)) << err();
    } else {
        EXPECT_FALSE(status) << "ended by a twitch: " << err();
        EXPECT_TRUE(showsWallIn("HEADLESS-1", lcars));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Wayland, InputOnTheWall, ::testing::ValuesIn(gestures), [](const auto& p) { return std::string(p.param.name); });

} // namespace
