#include "Common/RandomSource.hpp"
#include "Support/Pixels.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/BarsWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct BarsTest : ::testing::Test {
    RandomSource random { 1 };
    testing_support::WidgetContexts contexts { ThemeKind::neonFUI, "LOAD SHED" };
    ThemePalette& theme = contexts.theme;

    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::power, beat,
            involved ? WidgetKindSet { WidgetKind::bars, WidgetKind::gauge } : WidgetKindSet {});
    }
    RenderContext context(const ScenarioEffects& e, UrgencyLevel u = UrgencyLevel::nominal) const
    {
        return contexts.context(e, { .urgency = u });
    }
    // The bar and marker rects of a draw, in bar order.
    static std::vector<RecordingCanvas::Op> rects(const RecordingCanvas& canvas)
    {
        return canvas.opsOf(RecordingCanvas::Kind::fillRect);
    }
};

} // namespace

TEST_F(BarsTest, StartsWithSixteenBarsAndRefitsOnFirstDraw)
{
    BarsWidget w(random);
    RenderContext c = context(ScenarioEffects::idle());
    w.update(0, c);
    ASSERT_EQ(w.heights().size(), 16u);
    EXPECT_EQ(w.heights(), std::vector<double>(16, 0.18));
    EXPECT_EQ(w.peaks(), std::vector<double>(16, 0.22));

    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 116, 120 }, c); // plot 100: 17 bars
    ASSERT_EQ(w.heights().size(), 17u);
    EXPECT_EQ(w.heights()[15], 0.18);
    EXPECT_EQ(w.heights()[16], 0.2);
    EXPECT_EQ(w.peaks()[16], 0.25);

    BarsWidget fresh(random);
    fresh.draw(canvas, { 0, 0, 66, 120 }, c); // drawn before any update, plot 50
    EXPECT_EQ(fresh.heights(), std::vector<double>(8, 0.2));
    EXPECT_EQ(fresh.peaks(), std::vector<double>(8, 0.25));
}

TEST_F(BarsTest, BarCountFollowsPlotWidth)
{
    struct Row {
        double plot;
        int count;
    };
    for (auto row : { Row { 0, 8 }, Row { 4, 8 }, Row { 50, 8 }, Row { 51.5, 8 }, Row { 52.5, 9 }, Row { 100, 17 },
             Row { 184, 31 }, Row { 190.5, 32 }, Row { 300, 32 }, Row { 2000, 32 } })
        EXPECT_EQ(BarsWidget::barCount(row.plot), row.count) << row.plot;
    EXPECT_EQ(BarsWidget::barCount(std::nan("")), 8);

    BarsWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 316, 100 }, context(ScenarioEffects::idle()));
    EXPECT_EQ(w.heights().size(), 32u);
    // 32 bars and 32 markers; bars 2 points apart filling the plot.
    auto r = rects(canvas);
    ASSERT_EQ(r.size(), 64u);
    double b = (300 - 2 * 31) / 32.0;
    EXPECT_DOUBLE_EQ(r[0].rect.x, 8);
    EXPECT_DOUBLE_EQ(r[0].rect.width, b);
    EXPECT_DOUBLE_EQ(r[62].rect.x, 8 + 31 * (b + 2));
    EXPECT_DOUBLE_EQ(r[62].rect.x + r[62].rect.width, 308);
}

TEST_F(BarsTest, FallingBarsStopAtTheirTargetAndRisingOnesReachIt)
{
    RenderContext c = context(ScenarioEffects::idle());
    const double d = 1.0 / 12; // rise = min(12 d, 1) = 1, so a rising bar lands on its target
    BarsWidget low(random), high(random);
    low.setLevels(std::vector<double>(17, 0.03), std::vector<double>(17, 0.03));
    high.setLevels(std::vector<double>(17, 0.6), std::vector<double>(17, 0.6));
    low.update(d, c);
    high.update(d, c);
    // Same clock and phases, no random draws: both saw the same targets.
    int stopped = 0, fell = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        double target = low.heights()[i];
        // Above 0.6 the bar rises onto its target; below, it falls by 1.6 d
        // but never past the target.
        EXPECT_NEAR(high.heights()[i], std::max(0.6 - 1.6 * d, target), 1e-12) << i;
        (target < 0.6 - 1.6 * d ? fell : stopped)++;
    }
    EXPECT_GT(fell, 0);
    EXPECT_GT(stopped, 0);
}

TEST_F(BarsTest, RepairLiftsLevelsDuringResolution)
{
    // Clear leaves the spectrum as it is; full repair and full power keep it
    // unscaled and add 0.15. Both are involved, so their phases run alike.
    ScenarioEffects clear = story(ScenarioBeat::clear);
    ScenarioEffects resolution = story(ScenarioBeat::resolution);
    resolution.repairAmount = 1;
    resolution.powerLevel = 1;
    BarsWidget a(random), b(random);
    for (BarsWidget* w : { &a, &b })
        w->setLevels(std::vector<double>(20, 0.03), std::vector<double>(20, 0.03));
    a.update(1.0 / 12, context(clear, UrgencyLevel::resolved));
    b.update(1.0 / 12, context(resolution, UrgencyLevel::critical));
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(b.heights()[i], std::min(a.heights()[i] + 0.15, 0.98), 1e-12) << i;
}

TEST_F(BarsTest, CriticalPeakSpikesAndColoursTheAffectedBar)
{
    ScenarioEffects e = story(ScenarioBeat::peak);
    e.affectedBarIndex = 29; // 29 mod 17 = 12, well above x = 0.35
    RenderContext c = context(e, UrgencyLevel::critical);
    BarsWidget w(random);
    RecordingCanvas canvas;
    gfx::Rect r { 0, 0, 116, 200 }; // 17 bars
    w.draw(canvas, r, c);
    for (int f = 0; f < 90; ++f)
        w.update(1.0 / 30, c);
    canvas.clear();
    w.draw(canvas, r, c);

    const auto& h = w.heights();
    ASSERT_EQ(h.size(), 17u);
    EXPECT_GT(h[12], 0.4);
    // Bars past x = 0.35 are cut to 45 %; those well away from the spike
    // stay below it.
    for (std::size_t i = 6; i < 17; ++i) {
        if (i < 10 || i > 14) {
            EXPECT_LT(h[i], h[12]) << i;
        }
    }

    auto ops = rects(canvas);
    ASSERT_EQ(ops.size(), 34u);
    for (std::size_t i = 0; i < 17; ++i) {
        double p = i / 16.0;
        gfx::Color base = p < 0.33 ? theme.primary : p < 0.66 ? theme.secondary : theme.accent;
        if (i == 12) {
            EXPECT_EQ(ops[2 * i].color, theme.danger.withAlpha(0.95));
            EXPECT_EQ(ops[2 * i + 1].color, theme.danger.withAlpha(0.55));
        } else {
            EXPECT_EQ(ops[2 * i].color, base.withAlpha(0.82)) << i;
            EXPECT_EQ(ops[2 * i + 1].color, base.withAlpha(0.55)) << i;
        }
    }
    auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "SPECTRUM — LOAD SHED");
}

TEST_F(BarsTest, AffectedBarShowsInDangerOnScreen)
{
    using namespace testing_support;
    theme = ThemePalette::palette(ThemeKind::cyanHUD);
    ScenarioEffects e = story(ScenarioBeat::peak);
    e.affectedBarIndex = 12;
    RenderContext c = context(e, UrgencyLevel::critical);
    BarsWidget w(random);
    PixelCanvas px(116, 200);
    gfx::RecordingCanvas scratch;
    w.draw(scratch, { 0, 0, 116, 200 }, c);
    for (int f = 0; f < 60; ++f)
        w.update(1.0 / 30, c);
    w.draw(px.canvas, { 0, 0, 116, 200 }, c);
    px.image.flush();
    // 17 bars 4 points wide from x = 8, every 6 points; 10 points above the
    // plot's floor (y = 22) is row 168 from the top.
    auto danger = px.at(82, 168); // bar 12
    auto accent = px.at(76, 168); // bar 11, in the accent third
    EXPECT_NEAR(red(danger), 242, 3);
    EXPECT_NEAR(green(danger), 61, 3);
    EXPECT_NEAR(blue(danger), 73, 3);
    EXPECT_NEAR(red(accent), 209, 3);
    EXPECT_NEAR(green(accent), 113, 3);
    EXPECT_NEAR(blue(accent), 31, 3);
    EXPECT_EQ(px.at(79, 168), 0u); // the 2-point gap between them
}

TEST_F(BarsTest, NoDangerBarUnlessInvolvedAndCritical)
{
    struct Row {
        const char* name;
        bool involved;
        ScenarioBeat beat;
        UrgencyLevel urgency;
    };
    for (auto row : { Row { "uninvolved peak", false, ScenarioBeat::peak, UrgencyLevel::critical },
             Row { "involved rising", true, ScenarioBeat::rising, UrgencyLevel::elevated },
             Row { "involved late resolution", true, ScenarioBeat::resolution, UrgencyLevel::elevated } }) {
        ScenarioEffects e = story(row.beat, row.involved);
        BarsWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 116, 200 }, context(e, row.urgency));
        for (const auto& op : rects(canvas))
            EXPECT_NE(op.color.withAlpha(1), theme.danger.withAlpha(1)) << row.name;
        EXPECT_EQ(
            canvas.opsOf(RecordingCanvas::Kind::textInRect)[0].text, row.involved ? "SPECTRUM — LOAD SHED" : "SPECTRUM")
            << row.name;
    }
}

TEST_F(BarsTest, MarkersHoldAboveTheirBarsAndFallSlowly)
{
    // Through every beat, at a frame rate that runs a jitter pass every
    // eighth frame. The jitter moves the bars alone, so a bar may poke through
    // its marker until the next update catches the marker up.
    BarsWidget w(random);
    const ScenarioBeat beats[]
        = { ScenarioBeat::rising, ScenarioBeat::peak, ScenarioBeat::resolution, ScenarioBeat::clear };
    const double d = 1.0 / 30;
    std::vector<double> before;
    for (int f = 0; f < 1200; ++f) {
        ScenarioEffects e = f < 240 ? ScenarioEffects::idle() : story(beats[(f / 240) % 4]);
        e.affectedBarIndex = f / 100;
        w.update(d, context(e, UrgencyLevel::critical));
        bool jittered = w.refreshAccumulator() == 0;
        for (std::size_t i = 0; i < w.heights().size(); ++i) {
            double h = w.heights()[i], p = w.peaks()[i];
            ASSERT_GE(h, 0.03);
            ASSERT_LE(h, 0.98);
            ASSERT_GE(p, jittered ? h - 0.025 - 1e-12 : h) << "frame " << f << " bar " << i;
            if (!before.empty()) {
                ASSERT_GE(p, before[i] - 0.55 * d - 1e-12) << "frame " << f << " bar " << i;
            }
        }
        before = w.peaks();
    }
}
