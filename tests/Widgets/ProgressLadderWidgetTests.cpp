/*
 * Exercises a panel of captioned bars whose values ease towards randomly chosen targets. Control
 * comes through two calls: update picks new targets and moves the values, while draw, which learns
 * the plot height, may also change the number of rows. A test that needs more than the five
 * starting rows therefore draws before it updates. A running story takes over one row, found by
 * wrapping its bar index to the rows present, and the other rows keep their ordinary range.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/ProgressLadderWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct LadderTest : ::testing::Test {
    RandomSource random { 13 };
    testing_support::WidgetContexts contexts { ThemeKind::lcars, "BUS SAG" };
    const ThemePalette& theme = contexts.theme;
    const ScenarioEffects& story(ScenarioCategory category, ScenarioBeat beat, int affected = 7)
    {
        // The index is set on a local object, which contexts then keeps, because the returned
        // reference must outlive this call. The default 7 wraps to row 2 of five.
        ScenarioEffects e = testing_support::storyEffects(
            category, beat, { WidgetKind::progressLadder, WidgetKind::gauge, WidgetKind::terminal });
        e.affectedBarIndex = affected;
        return contexts.keep(e);
    }
    RenderContext context(const ScenarioEffects& e, UrgencyLevel u = UrgencyLevel::nominal, bool showTitle = true) const
    {
        return contexts.context(e, { .urgency = u, .showTitle = showTitle });
    }
    RenderContext ambient() { return context(ScenarioEffects::idle()); }
    // A panel whose plot, under a title, is h points high.
    static gfx::Rect panelForPlot(double h) { return { 0, 0, 300, h + 32 }; }
};

} // namespace

TEST_F(LadderTest, StartsWithFiveRowsAndRetargetsOnTheFirstUpdate)
{
    ProgressLadderWidget w(random);
    const std::vector<double> start { 0.4, 0.6, 0.3, 0.75, 0.5 };
    EXPECT_EQ(w.values(), start);
    EXPECT_EQ(w.targets(), start);
    EXPECT_EQ(w.labels(), (std::vector<std::string_view> { "RAIL A", "RAIL B", "CORE BUS", "AUX FEED", "MAIN TAP" }));
    // The first update picks new targets at once, so the values already move towards those and not
    // the starting ones.
    w.update(0.1, ambient());
    EXPECT_GE(w.retarget(), 1.2);
    EXPECT_LE(w.retarget(), 2.6);
    EXPECT_NE(w.targets(), start);
    // Values move 8 % of the way in 0.1 s.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(w.values()[i], start[i] + (w.targets()[i] - start[i]) * 0.08, 1e-12);
}

TEST_F(LadderTest, RowCountFollowsPlotHeight)
{
    struct Row {
        double h;
        int rows;
    };
    // Rows get 32 points each, rounded down and held between 3 and 8: 127 / 32 gives 3, 128 gives
    // 4, 255 gives 7, and 900 would give 28 but stops at 8.
    for (auto row : { Row { 41, 3 }, Row { 127, 3 }, Row { 128, 4 }, Row { 255, 7 }, Row { 256, 8 }, Row { 900, 8 } })
        EXPECT_EQ(ProgressLadderWidget::rowCount(row.h), row.rows) << row.h;
}

TEST_F(LadderTest, ResizingKeepsRowsAndTakesNewCaptionsByPosition)
{
    ProgressLadderWidget w(random);
    RecordingCanvas canvas;
    // A plot of 40 points or less never resizes: five rows squeezed in.
    w.draw(canvas, panelForPlot(40), ambient());
    EXPECT_EQ(w.values().size(), 5u);
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::textInRect).size(), 6u); // title and captions

    w.draw(canvas, panelForPlot(300), ambient());
    ASSERT_EQ(w.values().size(), 8u);
    EXPECT_EQ(w.values()[3], 0.75);
    EXPECT_EQ(w.labels()[5], "HEAT SINK");
    EXPECT_EQ(w.labels()[7], "RECTIFIER");
    for (std::size_t i = 5; i < 8; ++i) {
        // An added row starts at its target, so it does not slide into place when it appears.
        EXPECT_EQ(w.values()[i], w.targets()[i]);
        EXPECT_GE(w.values()[i], 0.25);
        EXPECT_LE(w.values()[i], 0.82);
    }
    auto kept = w.values();
    // Within 4 points nothing is rebuilt; a change in count is.
    w.draw(canvas, panelForPlot(304), ambient());
    // A difference of exactly 4 still counts as within, so the remembered height stays 300.
    EXPECT_EQ(w.lastPlotH(), 300);
    w.draw(canvas, panelForPlot(100), ambient());
    ASSERT_EQ(w.values().size(), 3u);
    EXPECT_EQ(w.labels()[2], "CORE BUS");
    EXPECT_EQ(w.values()[2], kept[2]);
}

TEST_F(LadderTest, OutsideStoriesEveryTargetIsBetweenAFifthAndFourFifths)
{
    ProgressLadderWidget w(random);
    RecordingCanvas canvas;
    // Drawing first brings in all eight rows. The added ones may start with targets up to 0.82,
    // above the limit checked below, but the first update replaces them before the check.
    w.draw(canvas, panelForPlot(300), ambient());
    for (int f = 0; f < 30 * 60; ++f) {
        w.update(1.0 / 30, ambient());
        for (double t : w.targets()) {
            ASSERT_GE(t, 0.2);
            ASSERT_LE(t, 0.8);
        }
    }
}

TEST_F(LadderTest, TheStoryRowFollowsTheBeatAndCategory)
{
    struct Row {
        ScenarioCategory category;
        ScenarioBeat beat;
        double powerLevel, repairAmount;
        double lo, hi; // where the affected row heads
    };
    // Peak power rows have one exact value: level 0.1 gives 0.085, while 0.02 stops at a floor of
    // 0.04. An ops peak heads up where a power peak heads down. In the clear beat the story's row
    // is back in the ordinary range of 0.2 to 0.8.
    const Row rows[] = {
        { ScenarioCategory::power, ScenarioBeat::rising, 0.55, 0, 0.49, 0.65 },
        { ScenarioCategory::power, ScenarioBeat::rising, 0.1, 0, 0.08, 0.2 },
        { ScenarioCategory::ops, ScenarioBeat::rising, 0.72, 0, 0.45, 0.95 },
        { ScenarioCategory::power, ScenarioBeat::peak, 0.1, 0, 0.085, 0.085 },
        { ScenarioCategory::power, ScenarioBeat::peak, 0.02, 0, 0.04, 0.04 },
        { ScenarioCategory::ops, ScenarioBeat::peak, 0.72, 0, 0.8, 1.0 },
        { ScenarioCategory::power, ScenarioBeat::resolution, 0.4, 0.5, 0.4, 0.5 },
        { ScenarioCategory::ops, ScenarioBeat::resolution, 0.72, 1.0, 0.85, 0.95 },
        { ScenarioCategory::ops, ScenarioBeat::resolution, 0.72, 0.0, 0.15, 0.15 },
        { ScenarioCategory::power, ScenarioBeat::clear, 0.78, 1.0, 0.2, 0.8 },
    };
    for (const auto& row : rows) {
        ScenarioEffects e = story(row.category, row.beat, 12); // 12 mod 5 = row 2
        e.powerLevel = row.powerLevel;
        e.repairAmount = row.repairAmount;
        for (std::uint64_t seed = 0; seed < 40; ++seed) {
            RandomSource r(seed);
            ProgressLadderWidget w(r);
            // A zero time step still triggers the first choice of targets; the 40 seeds sample the
            // random ones.
            w.update(0, context(e, UrgencyLevel::critical));
            for (std::size_t i = 0; i < 5; ++i) {
                double t = w.targets()[i];
                double lo = i == 2 ? row.lo : 0.2, hi = i == 2 ? row.hi : 0.8;
                ASSERT_GE(t, lo - 1e-12) << toString(row.category) << " " << toString(row.beat) << " row " << i;
                ASSERT_LE(t, hi + 1e-12) << toString(row.category) << " " << toString(row.beat) << " row " << i;
            }
        }
    }
}

TEST_F(LadderTest, OnlyTheStoryRowTurnsDangerAndOnlyWhileCritical)
{
    struct Row {
        bool involved;
        UrgencyLevel urgency;
        bool danger;
    };
    const Row rows[] = {
        { true, UrgencyLevel::critical, true },
        { true, UrgencyLevel::elevated, false },
        { false, UrgencyLevel::critical, false },
    };
    for (const auto& row : rows) {
        // A negative index wraps from the end, so -1 means the last row; a plain C++ remainder
        // would leave it at -1.
        ScenarioEffects e = story(ScenarioCategory::power, ScenarioBeat::peak, -1); // row 4 of 5
        if (!row.involved)
            e.involvedKinds = { WidgetKind::gauge, WidgetKind::terminal };
        ProgressLadderWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, panelForPlot(40), context(e, row.urgency));
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        // Chrome is off: a track and a bar per row.
        ASSERT_EQ(fills.size(), 10u);
        // The squeezed rows are painted one after another, so row i has its track at 2i and its
        // bar at 2i + 1.
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(fills[2 * i].color, theme.mutedText.withAlpha(0.2));
            EXPECT_EQ(fills[2 * i + 1].color, row.danger && i == 4 ? theme.danger : theme.primary) << i;
        }
    }
}

TEST_F(LadderTest, RowsShareThePlotWithCaptionsAboveTheirBars)
{
    ProgressLadderWidget w(random);
    // Three rows match rowCount(120), so drawing keeps these values instead of resizing.
    w.setRows({ 0.5, 1.0, 0.25 }, { 0.5, 1.0, 0.25 });
    RecordingCanvas canvas;
    // Plot 120 high under a title: three rows of 40, bars of 11.2.
    const gfx::Rect r { 10, 20, 300, 152 };
    w.draw(canvas, r, context(story(ScenarioCategory::ops, ScenarioBeat::rising), UrgencyLevel::elevated));
    auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "POWER — BUS SAG");
    EXPECT_EQ(texts[2].text, "RAIL B");
    // texts[0] is the title, so texts[2] belongs to row 1. With y growing upwards the plot's top
    // is at 150, row 1 starts 40 lower, and its caption sits in the top 15 points, at y = 95.
    EXPECT_EQ(texts[2].rect, (gfx::Rect { 20, 150 - 40 - 15, 280, 13 }));
    EXPECT_EQ(texts[2].font, gfx::Font::system(12, gfx::FontWeight::semibold));
    EXPECT_EQ(texts[2].color, theme.mutedText);

    auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
    ASSERT_EQ(fills.size(), 6u);
    auto bounds = [](const RecordingCanvas::Op& op) {
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const auto& e : op.elements) {
            // Closing a path adds no new point, so it must not widen the bounds.
            if (e.op == gfx::Path::Op::close)
                continue;
            x0 = std::min(x0, e.p.x);
            x1 = std::max(x1, e.p.x);
            y0 = std::min(y0, e.p.y);
            y1 = std::max(y1, e.p.y);
        }
        return gfx::Rect { x0, y0, x1 - x0, y1 - y0 };
    };
    // Rows stand apart here: the tracks, then the bars.
    double gap = 0.35 * (40 - 15 - 11.2);
    // The gap is 0.35 × 13.8 = 4.83, which lifts the track of row 1 from the row's lower edge at
    // 70 to 74.83.
    gfx::Rect track = bounds(fills[1]);
    EXPECT_NEAR(track.x, 20, 1e-9);
    EXPECT_NEAR(track.y, 150 - 80 + gap, 1e-9);
    EXPECT_NEAR(track.width, 280, 1e-9);
    EXPECT_NEAR(track.height, 11.2, 1e-9);
    EXPECT_NEAR(bounds(fills[4]).width, 280, 1e-9);
    EXPECT_NEAR(bounds(fills[5]).width, 70, 1e-9);
    // No caption, its overhang counted, reaches another row's track.
    for (std::size_t k = 1; k < texts.size(); ++k)
        for (std::size_t j = 0; j < 3; ++j) {
            // texts[k] captions row k - 1, so the row's own track is left out.
            if (j + 1 == k)
                continue;
            const gfx::Rect caption = texts[k].rect.inset(0, -ProgressLadderWidget::captionOverhang);
            EXPECT_FALSE(caption.intersects(bounds(fills[j]))) << k << " " << j;
        }
}
