/*
 * Runs the layout generator with fixed seeds and compares the returned panels, in order, with
 * expected kinds, grid spans and frames. The wall helper places the area at the origin and
 * expectLayout checks the result index by index, leaving titles and focus out. Other tests compare
 * two walls with each other, such as one with and one without the banner strip. Rows count
 * upwards: a larger row has a larger y, so row 0 is at the bottom.
 */
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "LayoutTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace glimmer;
using namespace glimmer::testing;
namespace LG = glimmer::LayoutGenerator;

namespace {

struct Expected {
    WidgetKind kind;
    std::int64_t r, c, rs, cs;
    gfx::Rect frame;
};

// Order is part of the check. A size mismatch returns from this helper before an index could pass
// the end of the shorter list, but the calling test goes on to its next wall.
void expectLayout(const std::vector<PanelSlot>& slots, const std::vector<Expected>& expected)
{
    ASSERT_EQ(slots.size(), expected.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i].kind, expected[i].kind) << toString(slots[i].kind);
        EXPECT_EQ(spanOf(slots[i]), (Placement { expected[i].r, expected[i].c, expected[i].rs, expected[i].cs }));
        EXPECT_NEAR(slots[i].frame.x, expected[i].frame.x, 1e-9);
        EXPECT_NEAR(slots[i].frame.y, expected[i].frame.y, 1e-9);
        EXPECT_NEAR(slots[i].frame.width, expected[i].frame.width, 1e-9);
        EXPECT_NEAR(slots[i].frame.height, expected[i].frame.height, 1e-9);
    }
}

std::vector<PanelSlot> wall(
    std::uint64_t seed, double w, double h, ThemeKind theme, bool preview = false, FocusSet focus = {})
{
    // Titles draw from this source while the layout follows the seed argument, so the pinned spans
    // and frames do not depend on it.
    RandomSource random(seed ^ 0x5555);
    return LG::generate({ 0, 0, w, h }, ThemePalette::palette(theme), focus, preview, seed, random);
}

} // namespace

// Walls people have pinned by their seed must come back cell for cell.
TEST(LayoutGeneration, PinnedWallsNeverDrift)
{
    // Margins of 10 leave 1900 of the width, five gaps of 4 leave 1880, and 1880 / 6 is 313.33.
    // Two columns include the gap between them: 2 * 313.33 + 4 = 630.67.
    const double third = 313.3333333333333, twoThirds = 630.6666666666666;
    // Four rows: (1060 - 3 * 4) / 4 = 262 per cell, so row 3 starts at 10 + 3 * 266 = 808.
    expectLayout(wall(0, 1920, 1080, ThemeKind::phosphor),
        {
            { WidgetKind::ledGrid, 2, 0, 2, 3, { 10, 542, 948, 528 } },
            { WidgetKind::bars, 0, 0, 2, 3, { 10, 10, 948, 528 } },
            { WidgetKind::wireframe3D, 3, 3, 1, 1, { 962, 808, third, 262 } },
            { WidgetKind::radar, 0, 3, 1, 1, { 962, 10, third, 262 } },
            { WidgetKind::statusGrid, 1, 3, 2, 1, { 962, 276, third, 528 } },
            { WidgetKind::terminal, 0, 4, 4, 2, { 1279.3333333333333, 10, twoThirds, 1060 } },
        });
    // Five rows of (1060 - 4 * 4) / 5 = 208.8. The LCARS theme allows the rail, but this seed
    // places none.
    expectLayout(wall(42, 1920, 1080, ThemeKind::lcars),
        {
            { WidgetKind::radar, 3, 2, 2, 2, { 644.6666666666666, 648.4, twoThirds, 421.6 } },
            { WidgetKind::scanMap, 1, 1, 2, 2, { 327.3333333333333, 222.8, twoThirds, 421.6 } },
            { WidgetKind::hexRing, 3, 0, 2, 2, { 10, 648.4, twoThirds, 421.6 } },
            { WidgetKind::gauge, 4, 4, 1, 1, { 1279.3333333333333, 861.2, third, 208.8 } },
            { WidgetKind::bitStream, 0, 2, 1, 2, { 644.6666666666666, 10, twoThirds, 208.8 } },
            { WidgetKind::ledGrid, 0, 0, 1, 2, { 10, 10, twoThirds, 208.8 } },
            { WidgetKind::bars, 1, 0, 2, 1, { 10, 222.8, third, 421.6 } },
            { WidgetKind::wireframe3D, 4, 5, 1, 1, { 1596.6666666666665, 861.2, third, 208.8 } },
            { WidgetKind::statusGrid, 1, 3, 2, 1, { 962, 222.8, third, 421.6 } },
            { WidgetKind::terminal, 0, 4, 4, 2, { 1279.3333333333333, 10, twoThirds, 847.2 } },
        });
    // The rail is narrower than the column it claims: 11 % of 1900 is 209, against 313.33.
    expectLayout(wall(1, 1920, 1080, ThemeKind::lcars),
        {
            { WidgetKind::lcarsRail, 3, 3, 2, 1, { 962, 648.4, 209, 421.6 } },
            { WidgetKind::dataStream, 0, 1, 2, 2, { 327.3333333333333, 10, twoThirds, 421.6 } },
            { WidgetKind::ledGrid, 4, 4, 1, 2, { 1279.3333333333333, 861.2, twoThirds, 208.8 } },
            { WidgetKind::letterRing, 0, 3, 1, 1, { 962, 10, third, 208.8 } },
            { WidgetKind::gauge, 3, 0, 1, 1, { 10, 648.4, third, 208.8 } },
            { WidgetKind::scanMap, 2, 0, 1, 1, { 10, 435.6, third, 208.8 } },
            { WidgetKind::waveform, 0, 0, 2, 1, { 10, 10, third, 421.6 } },
            { WidgetKind::arrays, 4, 0, 1, 1, { 10, 861.2, third, 208.8 } },
            { WidgetKind::progressLadder, 2, 1, 3, 2, { 327.3333333333333, 435.6, twoThirds, 634.4 } },
            { WidgetKind::statusGrid, 1, 3, 2, 1, { 962, 222.8, third, 421.6 } },
            { WidgetKind::terminal, 0, 4, 4, 2, { 1279.3333333333333, 10, twoThirds, 847.2 } },
        });
    // The preview has a margin of 4 and a gap of 3, so a column is (717 - 5 * 3) / 6 = 117 and a
    // row (399 - 3 * 3) / 4 = 97.5.
    expectLayout(wall(12345, 725, 407, ThemeKind::cyanHUD, true),
        {
            { WidgetKind::waveform, 2, 0, 2, 3, { 4, 205, 357, 198 } },
            { WidgetKind::radar, 0, 1, 2, 2, { 124, 4, 237, 198 } },
            { WidgetKind::bars, 0, 0, 2, 1, { 4, 4, 117, 198 } },
            { WidgetKind::gauge, 3, 3, 1, 1, { 364, 305.5, 117, 97.5 } },
            { WidgetKind::ledGrid, 0, 3, 1, 1, { 364, 4, 117, 97.5 } },
            { WidgetKind::statusGrid, 1, 3, 2, 1, { 364, 104.5, 117, 198 } },
            { WidgetKind::terminal, 0, 4, 4, 2, { 484, 4, 237, 399 } },
        });
    const double third4k = 633.3333333333334, twoThirds4k = 1270.6666666666667;
    // The largest seed, with a banner. The strip starts at y 2114, so panels reaching the top row
    // end at 2110: the hexRing gets 2110 - 1725.2 = 384.8 instead of 424.8.
    expectLayout(wall(~std::uint64_t { 0 }, 3840, 2160, ThemeKind::neonFUI, false,
                     { FocusWidget::banner, FocusWidget::terminal }),
        {
            { WidgetKind::cascadeBars, 3, 1, 2, 3, { 647.3333333333334, 1296.4, 1908, 813.6 } },
            { WidgetKind::arrays, 1, 1, 2, 2, { 647.3333333333334, 438.8, twoThirds4k, 853.6 } },
            { WidgetKind::hexRing, 4, 4, 1, 2, { 2559.3333333333335, 1725.2, twoThirds4k, 384.8 } },
            { WidgetKind::ledGrid, 0, 0, 1, 2, { 10, 10, twoThirds4k, 424.8 } },
            { WidgetKind::bitStream, 1, 0, 2, 1, { 10, 438.8, third4k, 853.6 } },
            { WidgetKind::dataStream, 3, 0, 2, 1, { 10, 1296.4, third4k, 813.6 } },
            { WidgetKind::progressLadder, 0, 2, 1, 2, { 1284.6666666666667, 10, twoThirds4k, 424.8 } },
            { WidgetKind::statusGrid, 1, 3, 2, 1, { 1922, 438.8, third4k, 853.6 } },
            { WidgetKind::terminal, 0, 4, 4, 2, { 2559.3333333333335, 10, twoThirds4k, 1711.2 } },
            { WidgetKind::banner, 4, 0, 1, 6, { 10, 2114, 3820, 36 } },
        });
}

TEST(LayoutGeneration, SeedZeroIsSeedDeadBeef)
{
    for (auto theme : { ThemeKind::lcars, ThemeKind::phosphor }) {
        // The two walls get different title sources, which is why showTitle is not compared below.
        auto a = wall(0, 1920, 1080, theme), b = wall(0xDEADBEEF, 1920, 1080, theme);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind);
            EXPECT_EQ(spanOf(a[i]), spanOf(b[i]));
            EXPECT_EQ(a[i].frame, b[i].frame);
        }
    }
}

TEST(LayoutGeneration, TooSmallAnAreaGivesOneTerminalAndDrawsNothing)
{
    struct Row {
        gfx::Rect area;
        bool preview;
        gfx::Rect inner;
    };
    // Each inner area has a side of exactly 40 once the margin is taken off, so the limit itself
    // still counts as too small.
    for (Row row :
        { Row { { 0, 0, 100, 60 }, false, { 10, 10, 80, 40 } }, Row { { 5, 5, 60, 500 }, false, { 15, 15, 40, 480 } },
            Row { { 0, 0, 48, 48 }, true, { 4, 4, 40, 40 } } }) {
        RandomSource random(7);
        // Copied before the call, so that equal next values afterwards prove that nothing was
        // drawn.
        RandomSource untouched = random;
        auto slots = LG::generate(
            row.area, ThemePalette::palette(ThemeKind::lcars), { FocusWidget::terminal }, row.preview, 99, random);
        ASSERT_EQ(slots.size(), 1u);
        EXPECT_EQ(slots[0],
            (PanelSlot { .frame = row.inner,
                .kind = WidgetKind::terminal,
                .focused = true,
                .gridR = 0,
                .gridC = 0,
                .gridRS = 1,
                .gridCS = 1,
                .showTitle = false }));
        EXPECT_EQ(random.next(), untouched.next());
    }
    // Just over the limit: a real grid.
    EXPECT_GT(wall(3, 61, 61, ThemeKind::lcars).size(), 1u);
}

TEST(LayoutGeneration, BannerStripAcrossTheTopShortensPanelsBelowIt)
{
    const double w = 1280, h = 800;
    auto plain = wall(77, w, h, ThemeKind::cyanHUD);
    auto bannered = wall(77, w, h, ThemeKind::cyanHUD, false, { FocusWidget::banner });
    ASSERT_EQ(bannered.size(), plain.size() + 1);
    const gfx::Rect inner { 10, 10, w - 20, h - 20 };
    // 5 % of 780 is 39, so the cap of 36 applies and the strip runs from y 754 to 790.
    const double stripH = std::min(inner.height * 0.05, 36.0);
    const gfx::Rect strip { inner.minX(), inner.maxY() - stripH, inner.width, stripH };
    // The strip sits on the top row of the grid: 4 + the run's first draw.
    const std::int64_t rows = 4 + static_cast<std::int64_t>(SeededGenerator(77).next(2));
    EXPECT_EQ(bannered.back(),
        (PanelSlot { .frame = strip,
            .kind = WidgetKind::banner,
            .focused = true,
            .gridR = rows - 1,
            .gridC = 0,
            .gridRS = 1,
            .gridCS = 6,
            .showTitle = true }));

    // The banner is appended last, so equal indexes mean the same panel in both walls. The strip
    // may change heights only; a banner that used up a layout draw would move panels and fail
    // here.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const gfx::Rect before = plain[i].frame, after = bannered[i].frame;
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.width, before.width);
        if (before.maxY() > strip.minY() - 2)
            EXPECT_DOUBLE_EQ(after.height, std::max(strip.minY() - 4 - before.minY(), 40.0));
        else
            EXPECT_EQ(after.height, before.height);
    }

    // Never below 40 points, even if the panel then still reaches the strip.
    auto squatPlain = wall(77, 1280, 120, ThemeKind::cyanHUD);
    auto squat = wall(77, 1280, 120, ThemeKind::cyanHUD, false, { FocusWidget::banner });
    const double squatStripMinY = 110 - std::min(100 * 0.05, 36.0);
    int floored = 0;
    for (std::size_t i = 0; i < squatPlain.size(); ++i)
        if (squatPlain[i].frame.maxY() > squatStripMinY - 2) {
            // The strip starts at 105. With four rows a one-row panel at the top starts at 88,
            // which leaves 105 - 4 - 88 = 13, so it gets the floor of 40.
            double wanted = squatStripMinY - 4 - squatPlain[i].frame.minY();
            EXPECT_DOUBLE_EQ(squat[i].frame.height, std::max(wanted, 40.0));
            floored += wanted < 40;
        }
    // Without this, the loop could pass with no panel ever reaching the floor.
    EXPECT_GT(floored, 0);

    // No strip in the preview.
    auto preview = wall(77, 725, 407, ThemeKind::cyanHUD, true, { FocusWidget::banner });
    EXPECT_TRUE(std::none_of(preview.begin(), preview.end(), [](auto& s) { return s.kind == WidgetKind::banner; }));
}
