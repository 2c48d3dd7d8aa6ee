/*
 * Steps a bar widget by hand and checks its heights, targets, timer and recorded drawing
 * operations. The fixture supplies one seeded random source; story() builds the effects of a beat
 * and context() wraps them for update() and draw(). The first draw() sizes the columns and starts
 * a cycle, so tests that watch a cycle draw once before they step. After that update() moves the
 * phase from building through hold to clearing and back. Heights are fractions of 1, while targets
 * are whole percents.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/CascadeBarsWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace glimmer;
using gfx::RecordingCanvas;
using Phase = CascadeBarsWidget::Phase;

namespace {

struct CascadeBarsTest : ::testing::Test {
    RandomSource random { 5 };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "LINK DOWN" };
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;

    // Leaves the bar widget out of the involved kinds on request. The reference handed out is the
    // one contexts.keep() returns, because e itself dies with the call.
    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true, int affected = 0)
    {
        ScenarioEffects e = testing_support::storyEffects(ScenarioCategory::comms, beat,
            involved ? WidgetKindSet { WidgetKind::cascadeBars, WidgetKind::bitStream }
                     : WidgetKindSet { WidgetKind::gauge });
        e.affectedBarIndex = affected;
        return contexts.keep(e);
    }
    RenderContext context(const ScenarioEffects& e, bool showTitle = true) const
    {
        return contexts.context(
            e, { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal, .showTitle = showTitle });
    }
    // A panel whose plot is `plotWidth` wide, with the title shown.
    static gfx::Rect panel(double plotWidth) { return { 0, 0, plotWidth + 24, 240 }; }
};

} // namespace

// update() gets no plot width, so before the first draw it only adds to the timer and both vectors
// stay empty. The draw then sizes 20 columns and restarts the cycle, which throws the 0.75 s away.
TEST_F(CascadeBarsTest, OnlyTheTimerRunsUntilTheFirstDrawResetsEverything)
{
    CascadeBarsWidget w(random);
    w.update(0.5, context(ambient));
    w.update(0.25, context(ambient));
    EXPECT_DOUBLE_EQ(w.timer(), 0.75);
    EXPECT_TRUE(w.displayed().empty());
    EXPECT_TRUE(w.targets().empty());
    EXPECT_EQ(w.columnCount(), 8);

    RecordingCanvas canvas;
    w.draw(canvas, panel(236), context(ambient));
    auto texts = canvas.texts();
    ASSERT_EQ(texts.size(), 21u);
    EXPECT_EQ(texts[0], "LOAD PROFILE"); // drawn before the reset picks a title
    for (std::size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], "0");
    EXPECT_EQ(w.columnCount(), 20);
    EXPECT_EQ(w.timer(), 0);
    EXPECT_EQ(w.phase(), Phase::building);
    EXPECT_EQ(w.buildIndex(), 0);
    EXPECT_EQ(w.displayed(), std::vector<double>(20, 0.0));
    ASSERT_EQ(w.targets().size(), 20u);
    for (int t : w.targets()) {
        EXPECT_GE(t, 25);
        EXPECT_LE(t, 98);
    }

    // The set holds views, not copies, so title() has to refer to text that outlives the widget
    // destroyed at the end of each pass.
    std::set<std::string_view> titles;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        RandomSource r(seed);
        CascadeBarsWidget fresh(r);
        fresh.draw(canvas, panel(100), context(ambient));
        titles.insert(fresh.title());
    }
    EXPECT_GE(titles.size(), 8u);
    for (auto t : titles)
        EXPECT_NE(std::find(CascadeBarsWidget::titlePool.begin(), CascadeBarsWidget::titlePool.end(), t),
            CascadeBarsWidget::titlePool.end());
}

// The rows fit floor((plot + 4) / 12) clamped to 4..20: 56 gives 60 / 12 = 5, 55.9 falls just
// short of it, and 235.9 gives 19.99, hence 19.
TEST_F(CascadeBarsTest, ColumnCountFollowsPlotWidth)
{
    struct Row {
        double plot;
        int columns;
    };
    for (auto row : { Row { 0, 4 }, Row { 8, 4 }, Row { 55.9, 4 }, Row { 56, 5 }, Row { 100, 8 }, Row { 235.9, 19 },
             Row { 236, 20 }, Row { 1900, 20 } })
        EXPECT_EQ(CascadeBarsWidget::columnsFor(row.plot), row.columns) << row.plot;
    // NaN fails ordinary range comparisons and has no defined conversion to int, so it has to end
    // up at the minimum explicitly.
    EXPECT_EQ(CascadeBarsWidget::columnsFor(std::nan("")), 4);
}

TEST_F(CascadeBarsTest, ResizingKeepsTheRunningCycle)
{
    CascadeBarsWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, panel(100), context(ambient)); // 8 bars
    for (int f = 0; f < 12; ++f)
        w.update(0.1, context(ambient));
    ASSERT_EQ(w.phase(), Phase::building);
    // Twelve steps of 0.1 s at 72 percent per second fill 86.4 percent at most, so a first target
    // of 87 or more would leave the index at 0. The assertion makes sure the seed gives a cycle
    // that is under way.
    ASSERT_GE(w.buildIndex(), 1);
    auto targets = w.targets();
    auto displayed = w.displayed();
    double timer = w.timer();
    int built = w.buildIndex();

    w.draw(canvas, panel(110), context(ambient)); // 9 bars: one joins, empty
    ASSERT_EQ(w.columnCount(), 9);
    EXPECT_TRUE(std::equal(targets.begin(), targets.end(), w.targets().begin()));
    EXPECT_TRUE(std::equal(displayed.begin(), displayed.end(), w.displayed().begin()));
    EXPECT_EQ(w.displayed()[8], 0);
    EXPECT_GE(w.targets()[8], 25);
    EXPECT_LE(w.targets()[8], 98);
    EXPECT_EQ(w.timer(), timer);
    EXPECT_EQ(w.buildIndex(), built);

    w.draw(canvas, panel(115), context(ambient)); // still 9 bars
    EXPECT_EQ(w.columnCount(), 9);

    w.draw(canvas, panel(30), context(ambient)); // 4 bars: the first four stay
    ASSERT_EQ(w.columnCount(), 4);
    // The shorter range goes first, because this form of std::equal reads as many elements from
    // the second range as the first one holds.
    EXPECT_TRUE(std::equal(w.targets().begin(), w.targets().end(), targets.begin()));
    EXPECT_TRUE(std::equal(w.displayed().begin(), w.displayed().end(), displayed.begin()));
    EXPECT_EQ(w.buildIndex(), std::min(4, built));
    EXPECT_EQ(w.phase(), Phase::building);
}

TEST_F(CascadeBarsTest, ACycleFillsLeftToRightHoldsAtTargetsAndDrainsBeforeTheNext)
{
    CascadeBarsWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, panel(100), context(ambient));
    const double dt = 1.0 / 30;
    double cycleTime = 0, holdTime = 0;
    int cycles = 0;
    Phase last = Phase::building;
    std::vector<double> before;
    for (int f = 0; f < 30 * 60 && cycles < 3; ++f) {
        before = w.displayed();
        auto oldTargets = w.targets();
        w.update(dt, context(ambient));
        cycleTime += dt;
        const auto& d = w.displayed();
        const auto& t = w.targets();
        switch (w.phase()) {
        case Phase::building:
            if (last == Phase::clearing) {
                // Every bar had drained to 0.01 or less: a fresh cycle.
                for (double h : before)
                    ASSERT_LE(std::max(h - 1.4 * dt, 0.0), 0.01);
                EXPECT_EQ(d, std::vector<double>(8, 0.0));
                EXPECT_NE(t, oldTargets);
                EXPECT_EQ(w.timer(), 0);
                cycleTime = 0;
                ++cycles;
            }
            // Bars left of the build index must equal target / 100 exactly, so a finished bar has
            // to be set to its target and not left at the sum of its steps.
            for (int i = 0; i < 8; ++i) {
                auto at = static_cast<std::size_t>(i);
                if (i < w.buildIndex())
                    ASSERT_EQ(d[at], t[at] / 100.0) << f;
                else if (i > w.buildIndex())
                    ASSERT_EQ(d[at], 0) << f;
                else
                    ASSERT_LE(d[at], t[at] / 100.0);
            }
            break;
        case Phase::hold:
            // The entering frame resets holdTime and then adds its own dt, so the total can exceed
            // the hold by one frame; the upper limit below allows for that.
            if (last == Phase::building) {
                EXPECT_GT(cycleTime, 1.8);
                holdTime = 0;
            }
            holdTime += dt;
            for (std::size_t i = 0; i < 8; ++i)
                ASSERT_EQ(d[i], t[i] / 100.0);
            break;
        case Phase::clearing:
            if (last == Phase::hold) {
                EXPECT_GT(holdTime, 1.2);
                EXPECT_LE(holdTime, 2.4 + dt);
                // At the hold every label reads its bar's target.
                canvas.clear();
                w.draw(canvas, panel(100), context(ambient, false));
                auto texts = canvas.texts();
                ASSERT_EQ(texts.size(), 8u);
                // The expected label is the height times 100 cut to an integer, since the product
                // can land just under a whole number: 0.29 * 100 is 28.999999999999996 and reads
                // 28.
                for (std::size_t i = 0; i < 8; ++i)
                    EXPECT_EQ(texts[i], std::to_string(static_cast<int>(before[i] * 100))) << i;
            }
            // The frame that ends the hold drains nothing yet.
            for (std::size_t i = 0; i < 8; ++i)
                ASSERT_NEAR(d[i], last == Phase::hold ? before[i] : std::max(before[i] - 1.4 * dt, 0.0), 1e-12);
            break;
        }
        last = w.phase();
    }
    EXPECT_EQ(cycles, 3);
}

// One step of 0.1 s adds 7.2 or 11 percent, both under the smallest target of 25, so the height
// shows the plain rate. Bar 1 stays at 0 because bars fill one at a time.
TEST_F(CascadeBarsTest, FillsFasterOnlyAtAnInvolvedPeak)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        double rate; // percent per second
    };
    const Row rows[] = {
        { "ambient", ambient, 72 },
        { "involved rising", story(ScenarioBeat::rising), 72 },
        { "involved peak", story(ScenarioBeat::peak), 110 },
        { "uninvolved peak", story(ScenarioBeat::peak, false), 72 },
    };
    for (const auto& row : rows) {
        CascadeBarsWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, panel(100), context(row.effects));
        w.update(0.1, context(row.effects)); // targets are at least 25 %
        EXPECT_NEAR(w.displayed()[0], row.rate * 0.1 / 100, 1e-12) << row.name;
        EXPECT_EQ(w.displayed()[1], 0) << row.name;
    }
}

// The rows fit an affected index taken modulo the 4 bars: 7 folds to bar 3, and 4 folds to bar 0,
// which is being filled and keeps the accent.
TEST_F(CascadeBarsTest, BarColoursAccentWhileBuildingWarningForTheInvolvedAffectedBar)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        int warningBar; // -1: none
    };
    const Row rows[] = {
        { "ambient", story(ScenarioBeat::peak, false, 2), -1 },
        { "involved", story(ScenarioBeat::peak, true, 2), 2 },
        { "folded onto the bars", story(ScenarioBeat::resolution, true, 7), 3 },
        { "the bar being filled wins", story(ScenarioBeat::peak, true, 4), -1 },
    };
    for (const auto& row : rows) {
        CascadeBarsWidget w(random);
        RecordingCanvas canvas;
        // This draw still shows the default title and picks the real one, so its operations are
        // dropped and the second draw is checked.
        w.draw(canvas, panel(50), context(row.effects)); // 4 bars, filling bar 0
        canvas.clear();
        w.draw(canvas, panel(50), context(row.effects));
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(fills.size(), 4u) << row.name;
        for (int i = 0; i < 4; ++i) {
            gfx::Color expected = i == 0 ? theme.accent : i == row.warningBar ? theme.warning : theme.primary;
            EXPECT_EQ(fills[static_cast<std::size_t>(i)].color, expected.withAlpha(1)) << row.name << " bar " << i;
        }
        auto texts = canvas.texts();
        EXPECT_EQ(texts[0],
            row.effects.involvedKinds.contains(WidgetKind::cascadeBars) ? std::string(w.title()) + " — LINK DOWN"
                                                                        : std::string(w.title()))
            << row.name;
    }
}

// Here y grows upwards, so labels below the baseline have the smaller y. The plot spans y 24 to 36
// while the baseline lies at 40, which would make a bar -4 high; the height has to stop at 0,
// putting the whole outline on the baseline.
TEST_F(CascadeBarsTest, LabelsSitBelowTheBaselineAndAShortPanelDrawsNoNegativeBars)
{
    CascadeBarsWidget w(random);
    RecordingCanvas canvas;
    gfx::Rect r { 0, 0, 74, 60 }; // plot 50 × 12: no room for bars above the labels
    w.draw(canvas, r, context(ambient));
    for (int f = 0; f < 20; ++f)
        w.update(0.1, context(ambient));
    canvas.clear();
    w.draw(canvas, r, context(ambient));
    double baseline = 24 + 16;
    for (const auto& op : canvas.opsOf(RecordingCanvas::Kind::text))
        EXPECT_LT(op.point.y, baseline);
    for (const auto& op : canvas.opsOf(RecordingCanvas::Kind::fill))
        for (const auto& e : op.elements) {
            if (e.op != gfx::Path::Op::close) {
                EXPECT_NEAR(e.p.y, baseline, 1e-9);
            }
        }
}
