/*
 * Checks a panel of small lamps laid out in a grid and lit by moving patterns. The panel size
 * fixes the columns, rows and banks; a draw or ensureGrid call builds them, and until then updates
 * merely count steps and time. Afterwards the step number drives the chosen pattern, which writes
 * a flat array of lamp states, row by row from the top. The tests plant a pattern, step and lamps
 * with setState, which has to come after the grid exists, and compare the result as text pictures
 * or as recorded fills.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/LEDGridWidget.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace glimmer;
using gfx::RecordingCanvas;
using Pattern = LEDGridWidget::Pattern;

namespace {

struct LEDGridTest : ::testing::Test {
    RandomSource random { 31 };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "OPS FAULT" };
    const ThemePalette& theme = contexts.theme;
    const ScenarioEffects& ops(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::ops, beat,
            testing_support::involving({ WidgetKind::arrays, WidgetKind::terminal }, WidgetKind::ledGrid, involved));
    }
    RenderContext context(const ScenarioEffects& e, double time = 0) const
    {
        // Urgency turns critical whenever the effects carry a beat, involved or not, so an
        // uninvolved story still tests a critical wall.
        return contexts.context(
            e, { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal, .time = time });
    }
    RenderContext ambient(double time = 0) { return context(ScenarioEffects::idle(), time); }

    // A 12 × 6 grid with banks of 4: a 100 × 50 inner area at the smallest
    // cell of 8.
    LEDGridWidget gridOf12By6()
    {
        LEDGridWidget w(random);
        w.ensureGrid({ 0, 0, 120, 94 });
        EXPECT_EQ(w.cols(), 12);
        EXPECT_EQ(w.rows(), 6);
        EXPECT_EQ(w.bankWidth(), 4);
        return w;
    }
    // The grid as rows of '#' and '.', row 0 first.
    static std::string picture(const LEDGridWidget& w)
    {
        std::string s;
        // The slash goes in before the first lamp of each later row, so i / cols is the row and i
        // % cols the column.
        for (std::size_t i = 0; i < w.lit().size(); ++i) {
            if (i > 0 && i % static_cast<std::size_t>(w.cols()) == 0)
                s += '/';
            s += w.lit()[i] ? '#' : '.';
        }
        return s;
    }
};

} // namespace

TEST(LEDGridPatterns, NamesRoundTrip)
{
    for (Pattern p : LEDGridWidget::allPatterns)
        EXPECT_EQ(LEDGridWidget::patternFromString(LEDGridWidget::toString(p)), p);
    EXPECT_EQ(LEDGridWidget::toString(Pattern::bankPulse), "bankPulse");
    EXPECT_FALSE(LEDGridWidget::patternFromString("sparkle"));
}

TEST_F(LEDGridTest, GridSizeFollowsThePanel)
{
    struct Row {
        double w, h;
        int cols, rows, bank;
    };
    // The cell is the smaller of inner width / 14 and inner height / 8, but at least 8. Columns
    // and rows are what fits, held to 8–20 and 4–12, and a bank is a third of the columns, at
    // least 3. The first row gives 280 / 14.5 = 19 columns, 116 / 14.5 = 8 rows and banks of 6.
    const Row rows[] = {
        { 300, 160, 19, 8, 6 }, // inner 280 × 116, cell min(20, 14.5)
        { 40, 30, 8, 4, 3 }, // tiny: the minimums
        { 4000, 3000, 14, 10, 4 }, // the cell grows with the panel
        { 2000, 200, 20, 8, 6 }, // wide: at most 20 columns
        { 200, 2000, 14, 12, 4 }, // tall: at most 12 rows
        { 120, 94, 12, 6, 4 },
    };
    for (const auto& row : rows) {
        LEDGridWidget w(random);
        w.ensureGrid({ 0, 0, row.w, row.h });
        EXPECT_EQ(w.cols(), row.cols) << row.w << "×" << row.h;
        EXPECT_EQ(w.rows(), row.rows) << row.w << "×" << row.h;
        EXPECT_EQ(w.bankWidth(), row.bank) << row.w << "×" << row.h;
        EXPECT_EQ(w.lit().size(), static_cast<std::size_t>(row.cols * row.rows));
        EXPECT_GE(w.patternHold(), 3.5);
        EXPECT_LE(w.patternHold(), 7);
        EXPECT_EQ(w.step(), 0);
    }
}

TEST_F(LEDGridTest, OnlyASizeChangeRebuildsTheGrid)
{
    LEDGridWidget w = gridOf12By6();
    for (int f = 0; f < 10; ++f)
        w.update(1.0 / 30, ambient(f / 30.0));
    auto step = w.step();
    w.ensureGrid({ 50, 50, 120, 94 }); // moved, same size
    EXPECT_EQ(w.step(), step);
    // One point more makes the inner width 101, and 101 / 8 still gives 12 columns. The counter
    // restarts anyway, so the test for a rebuild is the size and not the counts.
    w.ensureGrid({ 0, 0, 121, 94 }); // same counts, other size
    EXPECT_EQ(w.step(), 0);
    EXPECT_EQ(w.patternTimer(), 0);
}

TEST_F(LEDGridTest, BeforeTheFirstDrawUpdatesOnlyCount)
{
    LEDGridWidget w(random);
    for (int f = 1; f <= 60; ++f)
        w.update(1.0 / 30, context(ops(ScenarioBeat::peak), f / 30.0));
    EXPECT_TRUE(w.lit().empty());
    // At 14 a second a frame of 1/30 would earn less than half a step, yet 60 frames give 60: an
    // update advances by at least one.
    EXPECT_EQ(w.step(), 60);
    EXPECT_NEAR(w.patternTimer(), 2, 1e-9);
    // A long frame advances by the rate: 14 a second at an involved peak.
    w.update(0.5, context(ops(ScenarioBeat::peak), 2.5));
    // 0.5 × 14 = 7 steps on top of the 60.
    EXPECT_EQ(w.step(), 67);
}

TEST_F(LEDGridTest, PatternsLightTheirLamps)
{
    struct Row {
        Pattern pattern;
        std::int64_t step;
        const char* picture;
    };
    // The step acts as the phase of the pattern. In the march, 13 mod 12 = 1 gives the leading
    // column and a second follows 4 further on, but there is none at 9. In the ripple the centre
    // lamp itself stays dark.
    const Row rows[] = {
        // Columns 1 and 1 + 4.
        { Pattern::columnMarch, 13, ".#...#....../.#...#....../.#...#....../.#...#....../.#...#....../.#...#......" },
        // Diagonals row + col = 5 and 8.
        { Pattern::cascade, 5, ".....#..#.../....#..#..../...#..#...../..#..#....../.#..#......./#..#........" },
        // Diamonds at distance 2 and 1 from (6, 3).
        { Pattern::ripple, 14, "............/......#...../.....###..../....##.##.../.....###..../......#....." },
        // Bank (30 / 2) mod 3 = 0 lit on an even step; the rest reset to
        // i mod 7 = 0 on a multiple of 5.
        { Pattern::bankPulse, 30, "####...#..../####.....#../#####......#/####..#...../####....#.../####......#." },
    };
    for (const auto& row : rows) {
        LEDGridWidget w = gridOf12By6();
        // All 72 lamps start dark, so a lit one in the picture was set by this one call.
        w.setState(row.pattern, row.step, std::vector<std::uint8_t>(72, 0));
        w.applyPattern(false);
        EXPECT_EQ(picture(w), row.picture) << LEDGridWidget::toString(row.pattern);
    }
}

TEST_F(LEDGridTest, BankPulseKeepsOtherBanksBetweenResets)
{
    LEDGridWidget w = gridOf12By6();
    std::vector<std::uint8_t> all(72, 1);
    // Step 3: bank 1, odd step, so only its even rows light; 3 is no
    // multiple of 5, so the other banks keep their state.
    w.setState(Pattern::bankPulse, 3, all);
    w.applyPattern(false);
    EXPECT_EQ(picture(w), "############/####....####/############/####....####/############/####....####");
    // Forced, they reset all the same.
    w.setState(Pattern::bankPulse, 3, all);
    w.applyPattern(true);
    // Lamps 0, 14, 21 and so on remain in the other banks, while bank 1, columns 4 to 7, has the
    // same rows lit as without force.
    EXPECT_EQ(picture(w), "#...####..../..#......#../....####...#/............/.#..#####.../...#......#.");
}

TEST_F(LEDGridTest, RowSweepLightsItsRowAndCoinsTheOppositeOne)
{
    // Twenty seeds vary the coins and the extra lamps, so the check does not rest on one lucky
    // sequence.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        RandomSource r(seed);
        LEDGridWidget w(r);
        w.ensureGrid({ 0, 0, 120, 94 });
        w.setState(Pattern::rowSweep, 8, std::vector<std::uint8_t>(72, 0));
        w.applyPattern(false);
        // Row 8 mod 6 = 2 is lit; row 5 takes coins; four random lamps more.
        int litElsewhere = 0;
        for (std::size_t i = 0; i < 72; ++i) {
            std::size_t row = i / 12;
            if (row == 2)
                ASSERT_TRUE(w.lit()[i]);
            else if (row != 5)
                litElsewhere += w.lit()[i];
        }
        // A bound and not an exact count, because a random lamp may also land in row 2 or row 5,
        // which are not counted here.
        EXPECT_LE(litElsewhere, 4);
    }
}

TEST_F(LEDGridTest, AnInvolvedPeakLightsEveryThirdLampEveryFrame)
{
    LEDGridWidget w = gridOf12By6();
    for (int f = 1; f <= 90; ++f) {
        w.update(1.0 / 30, context(ops(ScenarioBeat::peak), f / 30.0));
        // Read after the update, which has moved the step on. Step 7, for example, has phase 1 and
        // requires lamps 1, 4, 7 and so on up to 70, whichever pattern is running.
        auto phase = static_cast<std::size_t>(w.step() % 3);
        for (std::size_t i = phase; i < 72; i += 3)
            ASSERT_TRUE(w.lit()[i]) << f << " " << i;
    }
}

TEST_F(LEDGridTest, DangerLampsOnlyWhenInvolved)
{
    auto dangerFills = [&](const RenderContext& c) {
        LEDGridWidget w(random);
        RecordingCanvas canvas;
        // This draw builds the grid. Without it the first update would find no lamps to light.
        w.draw(canvas, { 0, 0, 300, 160 }, c);
        int n = 0;
        for (int f = 1; f <= 60; ++f) {
            w.update(1.0 / 30, c);
            // Cleared each frame, or the fills of earlier frames would be counted again.
            canvas.clear();
            w.draw(canvas, { 0, 0, 300, 160 }, c);
            for (const auto& op : canvas.ops())
                n += op.kind == RecordingCanvas::Kind::fill && op.color == theme.danger;
        }
        return n;
    };
    EXPECT_EQ(dangerFills(ambient()), 0);
    EXPECT_EQ(dangerFills(context(ops(ScenarioBeat::peak, false))), 0);
    EXPECT_GT(dangerFills(context(ops(ScenarioBeat::peak))), 0);
}

TEST_F(LEDGridTest, LampsSitInTheirCellsWithBezelsAndGlows)
{
    LEDGridWidget w(random);
    RecordingCanvas canvas;
    // With a title the inner area loses 22 top and bottom: 100 × 50 at (10, 22).
    w.draw(canvas, { 0, 0, 120, 94 }, ambient());
    ASSERT_EQ(w.cols(), 12);
    std::vector<std::uint8_t> lit(72, 0);
    lit[0] = 1; // row 0 (top), column 0: warning
    lit[12 + 9] = 1; // row 1, column 9: bank 2, success
    // Planted after the first draw has built the grid. The second draw has the same size and so
    // keeps these lamps.
    w.setState(Pattern::columnMarch, 0, lit);
    canvas.clear();
    w.draw(canvas, { 0, 0, 120, 94 }, ambient());

    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].color, theme.background);
    ASSERT_EQ(strokes[0].elements.size(), 4u); // separators at columns 4 and 8
    // Cells are about 8.33 both ways and the gap around a lamp about 1.17.
    const double cw = 100.0 / 12, ch = 50.0 / 6, pad = 0.14 * cw;
    EXPECT_DOUBLE_EQ(strokes[0].elements[0].p.x, 10 + 4 * cw);

    auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
    // Bezels, unlit lamps, warning and success lamps, their two glows.
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[0].color, theme.background);
    // A rectangle is recorded as five elements, so 72 bezels share one fill, and the 70 lamps that
    // are off share the next.
    EXPECT_EQ(fills[0].elements.size(), 72u * 5);
    EXPECT_EQ(fills[1].color, theme.panelFill.withAlpha(0.4));
    EXPECT_EQ(fills[1].elements.size(), 70u * 5);
    EXPECT_EQ(fills[2].color, theme.warning);
    EXPECT_EQ(fills[3].color, theme.success);
    EXPECT_EQ(fills[4].color, theme.warning.withAlpha(0.45));
    EXPECT_EQ(fills[5].color, theme.success.withAlpha(0.45));

    EXPECT_NEAR(fills[2].elements[0].p.x, 10 + pad, 1e-9);
    // Row 0 is the top row while y grows upwards: the inner area ends at 22 + 50 = 72, and the
    // lamp's lower edge is one cell below that plus the gap.
    EXPECT_NEAR(fills[2].elements[0].p.y, 72 - ch + pad, 1e-9);
    EXPECT_NEAR(fills[3].elements[0].p.x, 10 + 9 * cw + pad, 1e-9);
    EXPECT_NEAR(fills[3].elements[0].p.y, 72 - 2 * ch + pad, 1e-9);
    // The glow keeps just 0.6 of the gap, starting at 10.7 where the lamp starts at about 11.17,
    // so it spreads past the lamp but stays inside the cell.
    EXPECT_NEAR(fills[4].elements[0].p.x, 10 + 0.6 * pad, 1e-9);
}
