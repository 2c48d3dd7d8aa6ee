/*
 * Checks layouts printed as JSON, first from slots filled in by hand and then by comparing the
 * --print-layout command with the layout generator called directly. Both sides of a comparison
 * need the same two seeds: one is the layout seed, the other starts the random source passed to
 * the generator. The last test checks that the seed option also reaches the engine of a headless
 * run.
 */
#include "App/HeadlessRun.hpp"
#include "App/Options.hpp"
#include "App/PrintLayout.hpp"
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"

#include "Support/CliRun.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace glimmer;

namespace {

using testing_support::CliResult;

CliResult run(std::vector<std::string> args) { return testing_support::runCliWith(std::move(args)); }

// Calls the generator directly, with the wall at origin 0,0, and adds the newline that ends the
// command's output.
std::string expectedJson(
    std::uint64_t seed, double w, double h, ThemeKind theme, bool preview, FocusSet focus, std::uint64_t randomSeed)
{
    // A new source for each call, so the draws start at the same point as in a fresh run of the
    // command.
    RandomSource random(randomSeed);
    return layoutJson(
               LayoutGenerator::generate({ 0, 0, w, h }, ThemePalette::palette(theme), focus, preview, seed, random))
        + "\n";
}

} // namespace

TEST(PrintLayout, JsonShape)
{
    // Mixes fractions and whole numbers: 1279.3333333333333 keeps all its digits, while 10 is
    // written without a decimal point.
    PanelSlot terminal { .frame = { 1279.3333333333333, 10, 630.5, 1060 },
        .kind = WidgetKind::terminal,
        .focused = false,
        .gridR = 0,
        .gridC = 4,
        .gridRS = 4,
        .gridCS = 2,
        .showTitle = true };
    PanelSlot banner { .frame = { 10, 2114, 3820, 36 },
        .kind = WidgetKind::banner,
        .focused = true,
        .gridR = 4,
        .gridC = 0,
        .gridRS = 1,
        .gridCS = 6,
        .showTitle = false };
    EXPECT_EQ(layoutJson({ terminal, banner }),
        R"({"slots":[{"kind":"terminal","gridR":0,"gridC":4,"gridRS":4,"gridCS":2,"frame":[1279.3333333333333,10,630.5,1060],"focused":false,"showTitle":true},)"
        R"({"kind":"banner","gridR":4,"gridC":0,"gridRS":1,"gridCS":6,"frame":[10,2114,3820,36],"focused":true,"showTitle":false}]})");
    EXPECT_EQ(layoutJson({}), R"({"slots":[]})");
}

TEST(PrintLayout, PrintsTheGeneratedWall)
{
    // args is what the command gets and the other fields are what the generator gets, so the two
    // halves of a row must agree.
    struct Row {
        std::vector<std::string> args;
        std::uint64_t seed;
        double w, h;
        ThemeKind theme;
        bool preview;
        FocusSet focus;
    };
    // Between them the rows use seed 0, a hexadecimal seed, the largest 64-bit seed, one-dash
    // options and a line that leaves out the theme.
    const Row rows[] = {
        { { "--seed", "0", "--size", "1920x1080", "--theme", "phosphor" }, 0, 1920, 1080, ThemeKind::phosphor, false,
            {} },
        { { "--seed", "0xDEADBEEF", "--size", "3840x2160", "--theme", "lcars", "--focus", "banner,terminal,gauge" },
            0xDEADBEEF, 3840, 2160, ThemeKind::lcars, false,
            { FocusWidget::banner, FocusWidget::terminal, FocusWidget::gauge } },
        { { "-seed", "18446744073709551615", "-size", "725x407", "-preview", "-theme=neonFUI" }, ~std::uint64_t { 0 },
            725, 407, ThemeKind::neonFUI, true, {} },
        { { "--seed", "12", "--size", "100x60" }, 12, 100, 60, ThemeKind::lcars, false, {} },
    };
    for (const Row& row : rows) {
        std::vector<std::string> args { "--print-layout", "--random-seed", "77" };
        args.insert(args.end(), row.args.begin(), row.args.end());
        CliResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expectedJson(row.seed, row.w, row.h, row.theme, row.preview, row.focus, 77)) << r.out;
    }
    // The theme defaults to lcars, whose rail can join the pool.
    EXPECT_EQ(run({ "--print-layout", "--seed", "1", "--random-seed", "3" }).out,
        expectedJson(1, 1920, 1080, ThemeKind::lcars, false, {}, 3));
}

TEST(PrintLayout, BadNamesAndMissingSeedExitWithTwo)
{
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // Names are case sensitive, and the empty name between two commas is an error rather than
    // skipped. 18446744073709551616 is 2^64, one past the largest seed.
    const Row rows[] = {
        { { "--print-layout", "--seed", "1", "--theme", "Phosphor" }, "unknown theme 'Phosphor'" },
        { { "--print-layout", "--seed", "1", "--focus", "bars,wireframe3D" }, "unknown kind 'wireframe3D'" },
        { { "--print-layout", "--seed", "1", "--focus", "bars,,radar" }, "unknown kind ''" },
        { { "--print-layout", "--seed", "18446744073709551616" }, "bad value" },
        { { "--print-layout", "--seed", "-1" }, "bad value" },
        { { "--print-layout", "--size", "800x600" }, "--print-layout needs --seed N" },
    };
    for (const Row& row : rows) {
        CliResult r = run(row.args);
        EXPECT_EQ(r.status, 2) << row.message;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(SeedOption, BecomesTheFirstLayoutSeedOfAHeadlessRun)
{
    // Keep the user's stored theme out of it.
    std::string dir = (std::filesystem::temp_directory_path() / "glimmer-seed-XXXXXX").string();
    // Replaces the X characters in dir itself, so the name used below is the real one.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    // 0 and the largest value are ordinary seeds here and must reach the engine unchanged.
    for (std::uint64_t seed : { std::uint64_t { 0 }, std::uint64_t { 0x1234abcd }, ~std::uint64_t { 0 } }) {
        Options o;
        o.seed = seed;
        o.theme = ThemeKind::cyanHUD;
        o.width = 1280;
        o.height = 800;
        HeadlessRun headless(o);
        EXPECT_EQ(headless.view->engine().layoutSeed(), seed);
        // Only frames are compared, so this source need not match the one inside the run.
        RandomSource titles(1);
        auto expected = LayoutGenerator::generate(
            { 0, 0, 1280, 800 }, ThemePalette::palette(ThemeKind::cyanHUD), {}, false, seed, titles);
        const auto& slots = headless.view->engine().slots();
        // Stops the test before the loop, which indexes both lists by the size of the first.
        ASSERT_EQ(slots.size(), expected.size());
        for (std::size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i].frame, expected[i].frame);
    }

    // Later tests in this process would otherwise be pointed at the temporary folder, which is
    // removed just below.
    if (oldXdg)
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}
