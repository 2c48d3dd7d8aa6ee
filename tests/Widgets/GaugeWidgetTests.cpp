/*
 * Checks a dial gauge in two halves: how its level moves over time, and what it paints. The level
 * tests plant a value, a target and a timer with setLevel, call update with a chosen delta and
 * read the results back. The drawing tests render onto a RecordingCanvas and then pick out strokes
 * and texts by kind and by the order they were drawn. Targets can be random, so they are judged by
 * the range that many draws cover, while easing, geometry and colours are compared with worked
 * values.
 */
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetTest.hpp"
#include "Widgets/GaugeWidget.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct GaugeTest : testing_support::WidgetTest<WidgetKind::gauge> {
    GaugeTest()
        : WidgetTest(5, ThemeKind::cyanHUD, "THERMAL RUNAWAY", { WidgetKind::terminal, WidgetKind::banner })
    {
    }
    // The targets of many fresh retargets under one context.
    std::vector<double> targets(const RenderContext& c, int n = 300)
    {
        std::vector<double> out;
        GaugeWidget w(random);
        for (int i = 0; i < n; ++i) {
            // A timer of 0 is already due, so an update of zero seconds is enough to choose a
            // target. Planting the state again each round throws away the interval left by the
            // round before; without it the later updates would wait and return the same target
            // again.
            w.setLevel(0.5, 0.5, 0);
            w.update(0, c);
            out.push_back(w.target());
        }
        return out;
    }
};

} // namespace

TEST_F(GaugeTest, TargetFollowsTheStoryByCategoryAndBeat)
{
    struct Row {
        const char* name;
        ScenarioCategory category;
        ScenarioBeat beat;
        bool involved;
        // Runs on the effects after story() has built them, so a row overrides just the fields it
        // is about.
        std::function<void(ScenarioEffects&)> set;
        double lo, hi; // every target within, and both ends approached
    };
    // Rows with lo equal to hi expect a target with no randomness in it. The others expect a
    // spread: a power level of 0.5 gives 0.46 to 0.54, a jitter of 0.04 either way, and a level of
    // 0.03 would reach down to -0.01 but stops at 0.02. The first row sets a high heat of 0.95 to
    // show that an uninvolved gauge ignores it.
    const Row rows[] = {
        { "uninvolved wanders", ScenarioCategory::sensors, ScenarioBeat::peak, false,
            [](auto& e) { e.thermalStress = 0.95; }, 0.3, 0.55 },
        { "power jitters around the power level", ScenarioCategory::power, ScenarioBeat::peak, true,
            [](auto& e) { e.powerLevel = 0.5; }, 0.46, 0.54 },
        { "power near the floor is clamped", ScenarioCategory::power, ScenarioBeat::peak, true,
            [](auto& e) { e.powerLevel = 0.03; }, 0.02, 0.07 },
        { "alert reads the heat", ScenarioCategory::alert, ScenarioBeat::rising, true,
            [](auto& e) { e.thermalStress = 0.5; }, 0.5, 0.5 },
        { "heat above the scale is clamped", ScenarioCategory::alert, ScenarioBeat::peak, true,
            [](auto& e) { e.thermalStress = 1.4; }, 1, 1 },
        { "ops rising", ScenarioCategory::ops, ScenarioBeat::rising, true, [](auto& e) { e.alertDensity = 0.5; }, 0.65,
            0.65 },
        { "ops peak takes the heat", ScenarioCategory::ops, ScenarioBeat::peak, true,
            [](auto& e) {
                e.thermalStress = 0.7;
                e.alertDensity = 0.5;
            },
            0.7, 0.7 },
        { "ops peak takes the alarms", ScenarioCategory::ops, ScenarioBeat::peak, true,
            [](auto& e) {
                // Here the alarms must win over the heat: the expected 0.81 lies far above 0.25.
                // The row before has them the other way round, so together they show that the
                // larger influence sets the peak.
                e.thermalStress = 0.25;
                e.alertDensity = 0.9;
            },
            0.81, 0.81 },
        { "ops resolution follows the repair", ScenarioCategory::ops, ScenarioBeat::resolution, true,
            [](auto& e) { e.repairAmount = 0.6; }, 0.6, 0.6 },
        { "ops clear", ScenarioCategory::ops, ScenarioBeat::clear, true, [](auto&) {}, 0.45, 0.45 },
    };
    for (const auto& row : rows) {
        // A copy for each row, so the fields that set() changes do not carry over into the next
        // one.
        ScenarioEffects e = story(row.category, row.beat, row.involved);
        row.set(e);
        auto all = targets(context(e, UrgencyLevel::critical));
        double lo = *std::min_element(all.begin(), all.end()), hi = *std::max_element(all.begin(), all.end());
        // The first pair proves that no sample leaves the range, with a margin just for rounding.
        EXPECT_GE(lo, row.lo - 1e-12) << row.name;
        EXPECT_LE(hi, row.hi + 1e-12) << row.name;
        // The second pair proves that the range is really used, since a constant target would pass
        // the bounds alone. For an even draw over the widest range, 0.25, the outer 0.01 is missed
        // by all 300 samples with a chance of 0.96 to the power 300, about 5 in a million.
        EXPECT_NEAR(lo, row.lo, 0.01) << row.name;
        EXPECT_NEAR(hi, row.hi, 0.01) << row.name;
    }
}

TEST_F(GaugeTest, RetargetsAtMostOncePerCallOnItsOwnTimer)
{
    GaugeWidget w(random);
    EXPECT_EQ(w.value(), 0.45);
    EXPECT_EQ(w.retarget(), 0);
    // Starting at 0, the first update chooses at once, however long it was.
    w.update(10, context(ScenarioEffects::idle()));
    // The new interval starts afresh at 0.8 to 1.6 seconds. The 10 seconds that passed are not
    // charged against it, or the timer would be far below zero and the next update would retarget
    // again.
    EXPECT_GE(w.retarget(), 0.8);
    EXPECT_LE(w.retarget(), 1.6);

    w.setLevel(0.4, 0.4, 0.5);
    w.update(0.3, context(ScenarioEffects::idle()));
    // 0.5 less 0.3 leaves 0.2, so the timer is not due and the target must stay as planted.
    EXPECT_NEAR(w.retarget(), 0.2, 1e-12);
    EXPECT_EQ(w.target(), 0.4);
    w.update(0.2, context(ScenarioEffects::idle())); // reaching 0 counts
    EXPECT_GE(w.retarget(), 0.8);
}

TEST_F(GaugeTest, ValueEasesTowardsTheTarget)
{
    // The step is the remaining distance times 1.2 × delta, with that factor capped at 1. For 0.25
    // seconds it is 0.3, and 0.2 + 0.3 × 0.6 = 0.38. From 1 / 1.2 seconds on the value lands on
    // the target, so a delta of 3 does not overshoot to beyond 0.8.
    struct Row {
        double delta, expected;
    };
    // From 0.2 towards 0.8 with the timer far away.
    for (auto row : { Row { 0, 0.2 }, Row { 0.25, 0.38 }, Row { 0.5, 0.56 }, Row { 1 / 1.2, 0.8 }, Row { 3, 0.8 } }) {
        GaugeWidget w(random);
        // A timer of 100 outlasts the longest delta in the table, so no retarget replaces the 0.8
        // being eased to.
        w.setLevel(0.2, 0.8, 100);
        w.update(row.delta, context(ScenarioEffects::idle()));
        EXPECT_NEAR(w.value(), row.expected, 1e-12) << row.delta;
    }
}

TEST_F(GaugeTest, DialGeometryWithAndWithoutTheTitleBand)
{
    struct Row {
        const char* name;
        gfx::Rect r;
        bool title;
        double radius;
        gfx::Point centre;
    };
    // The radius is the smaller of 0.48 × plot width and 0.95 × plot height, and the centre sits
    // 12 above the bottom edge in the middle of the width. In the tiny row the height would be 30
    // − 16 − 22 = −8; raised to 40 it gives 0.95 × 40 = 38.
    const Row rows[] = {
        // Plot 284 × (208 − 16 − 22): R = min(136.32, 161.5).
        { "titled", { 10, 20, 300, 208 }, true, 0.48 * 284, { 160, 32 } },
        // Height-bound: plot 284 × 84, R = 0.95 × 84.
        { "untitled short", { 10, 20, 300, 100 }, false, 0.95 * 84, { 160, 32 } },
        // The plot never gets lower than 40, even when that overflows.
        { "tiny", { 0, 0, 200, 30 }, true, 38, { 100, 12 } },
    };
    for (const auto& row : rows) {
        GaugeWidget w(random);
        w.setLevel(0.5, 0.5, 100);
        RecordingCanvas canvas;
        RenderContext c = context(ScenarioEffects::idle());
        c.showTitle = row.title;
        w.draw(canvas, row.r, c);
        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        ASSERT_EQ(strokes.size(), 2u) << row.name;
        // For a recorded arc, p is the centre, c1.x the radius and c2 the start and end angles in
        // degrees.
        const auto& track = strokes[0].elements.at(0);
        EXPECT_EQ(track.op, gfx::Path::Op::arc);
        EXPECT_NEAR(track.c1.x, row.radius, 1e-9) << row.name;
        EXPECT_NEAR(track.p.x, row.centre.x, 1e-9) << row.name;
        EXPECT_NEAR(track.p.y, row.centre.y, 1e-9) << row.name;
        EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::textInRect).size(), row.title ? 1u : 0u) << row.name;
    }
}

TEST_F(GaugeTest, ArcsAndPercentage)
{
    struct Row {
        double value;
        double end; // degrees
        const char* text;
    };
    // The end angle falls from 180 to 0 as the value grows: 0.539 ends at 180 − 97.02 = 82.98. The
    // text drops the fraction instead of rounding, so 0.999 shows 99 and 100 is kept for a full
    // gauge.
    for (auto row : { Row { 0, 180, "0" }, Row { 0.539, 180 - 0.539 * 180, "53" }, Row { 0.999, 0.18, "99" },
             Row { 1, 0, "100" } }) {
        GaugeWidget w(random);
        w.setLevel(row.value, row.value, 100);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 300, 200 }, context(ScenarioEffects::idle()));
        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        // Two strokes are expected even at value 0, where the value arc starts and ends at 180
        // degrees.
        ASSERT_EQ(strokes.size(), 2u);
        // The track over the top, then the value arc from the left end.
        const auto& track = strokes[0].elements.at(0);
        EXPECT_EQ(track.c2, (gfx::Point { 180, 0 }));
        EXPECT_TRUE(track.clockwise);
        EXPECT_EQ(strokes[0].color, theme.mutedText.withAlpha(0.3));
        const auto& arc = strokes[1].elements.at(0);
        EXPECT_EQ(arc.c2.x, 180);
        EXPECT_NEAR(arc.c2.y, row.end, 1e-9) << row.value;
        EXPECT_TRUE(arc.clockwise);
        EXPECT_EQ(strokes[1].lineWidth, 8);
        EXPECT_EQ(strokes[1].color, theme.primary);

        auto texts = canvas.opsOf(RecordingCanvas::Kind::text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, row.text);
        EXPECT_EQ(texts[0].color, theme.text);
        // Centred on the dial, 0.42 R above its centre: R = 136.32, C = (150, 12).
        double width = 0.6 * 23 * std::string_view(row.text).size(), height = 1.2 * 23;
        // The recorded point is the lower left corner of the text, hence half the size is taken
        // off both ways. For "53" the width is 0.6 × 23 × 2 = 27.6, which puts x at 136.2.
        EXPECT_NEAR(texts[0].point.x, 150 - width / 2, 1e-9);
        EXPECT_NEAR(texts[0].point.y, 12 + 0.42 * 136.32 - height / 2, 1e-9);
    }
}

TEST_F(GaugeTest, TitleAndAccentFollowInvolvement)
{
    struct Row {
        const char* name;
        bool involved;
        const char* title;
        gfx::Color accent;
    };
    // Urgency is critical in both rows, so involvement alone has to account for the different
    // title and arc colour.
    for (const auto& row : { Row { "involved", true, "GAUGE — THERMAL RUNAWAY", theme.danger },
             Row { "uninvolved", false, "GAUGE", theme.primary } }) {
        GaugeWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 300, 200 },
            context(story(ScenarioCategory::alert, ScenarioBeat::peak, row.involved), UrgencyLevel::critical));
        auto titles = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].text, row.title) << row.name;
        EXPECT_EQ(titles[0].rect, (gfx::Rect { 8, 180, 284, 18 })) << row.name;
        EXPECT_EQ(titles[0].color, theme.mutedText) << row.name;
        // Stroke 1 is the value arc; stroke 0, the track, keeps its muted colour and would not
        // show the accent.
        EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::stroke)[1].color, row.accent) << row.name;
    }
}
