/*
 * Checks a column of eight labelled lamps, first how they change over time and then how they are
 * drawn. Each update adds to a tick, and once the tick passes an interval the lamps change and it
 * returns to 0. The story decides the manner: a slow single toggle as a rule, a fast re-roll at an
 * involved peak, and a fill that follows progress in an involved resolution. Tests plant lamps and
 * tick with setLamps where they need a known start, and read drawing results from a
 * RecordingCanvas with fills and labels in lamp order.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/LCARSRailWidget.hpp"

#include <gtest/gtest.h>

using namespace glimmer;
using gfx::RecordingCanvas;
using Lamps = std::array<bool, LCARSRailWidget::lampCount>;

namespace {

struct RailTest : ::testing::Test {
    RandomSource random { 4 };
    testing_support::WidgetContexts contexts { ThemeKind::lcars, "INTRUSION" };
    // Refers into contexts, which must therefore stay declared above it.
    const ThemePalette& theme = contexts.theme;

    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::security, beat,
            testing_support::involving(
                { WidgetKind::terminal, WidgetKind::banner, WidgetKind::scanMap }, WidgetKind::lcarsRail, involved));
    }
    RenderContext context(const ScenarioEffects& e, UrgencyLevel u = UrgencyLevel::nominal, double progress = 0) const
    {
        return contexts.context(e, { .urgency = u, .scenarioProgress = progress });
    }
    // Counts the lamps that changed, so a test can ask how many did without knowing which one the
    // random source chose.
    static int differences(const Lamps& a, const Lamps& b)
    {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
};

} // namespace

TEST_F(RailTest, StartsDarkWithTwoDigitNumbers)
{
    LCARSRailWidget w(random);
    EXPECT_EQ(w.lit(), Lamps {});
    EXPECT_EQ(w.tick(), 0);
    for (const auto& label : w.labels()) {
        ASSERT_EQ(label.size(), 2u);
        // Two characters and at least 10 leave the numbers 10 to 99, with no leading zero.
        EXPECT_GE(std::stoi(label), 10);
    }
}

TEST_F(RailTest, AmbientTogglesOneLampOnlyAfterMoreThanTheInterval)
{
    struct Row {
        const char* name;
        // Held by value, because story() returns a reference and the table calls it several times;
        // each row keeps its own effects whatever later calls do.
        ScenarioEffects effects;
        double interval;
    };
    // An uninvolved peak and an involved rising or clear keep the slow step.
    const Row rows[] = {
        { "ambient", ScenarioEffects::idle(), 0.55 },
        { "uninvolved peak", story(ScenarioBeat::peak, false), 0.55 },
        { "involved rising", story(ScenarioBeat::rising), 0.55 },
        { "involved clear", story(ScenarioBeat::clear), 0.55 },
    };
    for (const auto& row : rows) {
        LCARSRailWidget w(random);
        Lamps before = w.lit();
        // A tick equal to the interval is not enough. The lamps stay and the tick is kept at 0.55,
        // so the extra 0.001 below is what sets off the toggle.
        w.update(row.interval, context(row.effects, UrgencyLevel::critical));
        EXPECT_EQ(w.lit(), before) << row.name;
        EXPECT_EQ(w.tick(), row.interval) << row.name;
        w.update(0.001, context(row.effects, UrgencyLevel::critical));
        EXPECT_EQ(differences(w.lit(), before), 1) << row.name;
        EXPECT_EQ(w.tick(), 0) << row.name;
    }
}

TEST_F(RailTest, InvolvedResolutionFillsFromTheTop)
{
    struct Row {
        double progress;
        int lit;
    };
    // The number of lit lamps is 8 × progress with the fraction dropped: 0.124 gives 0.992 and so
    // none, 0.125 gives one, and 0.99 gives 7.92 and so seven.
    for (auto row :
        { Row { 0, 0 }, Row { 0.124, 0 }, Row { 0.125, 1 }, Row { 0.5, 4 }, Row { 0.99, 7 }, Row { 1, 8 } }) {
        LCARSRailWidget w(random);
        // Alternating lamps mean the fill has to switch some on and others off. The tick of 0.55
        // plus 0.01 would also be due for a slow toggle, which must not disturb the fill.
        w.setLamps({ false, true, false, true, false, true, false, true }, 0.55);
        w.update(0.01, context(story(ScenarioBeat::resolution), UrgencyLevel::critical, row.progress));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(w.lit()[static_cast<std::size_t>(i)], i < row.lit) << row.progress << " lamp " << i;
    }
    // Not involved: the resolution is just another slow toggle.
    LCARSRailWidget w(random);
    // Full progress would light all eight lamps if the rail were involved, so a single difference
    // shows that progress was ignored.
    w.update(0.6, context(story(ScenarioBeat::resolution, false), UrgencyLevel::critical, 1));
    EXPECT_EQ(differences(w.lit(), {}), 1);
}

TEST_F(RailTest, InvolvedPeakRerollsEveryFifthOfASecondAndRelabels)
{
    LCARSRailWidget w(random);
    // A copy, so the context built from it does not hang on the reference that story() returns.
    ScenarioEffects peak = story(ScenarioBeat::peak);
    RenderContext c = context(peak, UrgencyLevel::critical);
    int steps = 0, relabels = 0, changedLamps = 0;
    auto labels = w.labels();
    Lamps lamps = w.lit();
    for (int f = 0; f < 3000; ++f) {
        w.update(0.1, c);
        // A frame adds 0.1 before the check, so reading 0 afterwards means that a step has just
        // happened. The snapshots below are renewed on steps alone, and each comparison spans
        // exactly one step.
        if (w.tick() == 0) {
            ++steps;
            relabels += w.labels() != labels;
            changedLamps += differences(w.lit(), lamps);
            labels = w.labels();
            lamps = w.lit();
        }
    }
    // 0.1 + 0.1 is not more than 0.2 but 0.3 is: one step every third frame.
    EXPECT_EQ(steps, 1000);
    // Every lamp re-rolls each step (half of them change); the label step
    // runs on half the steps and may redraw a number it already had.
    EXPECT_NEAR(changedLamps / 8000.0, 0.5, 0.05);
    // One redrawn number out of 90 possible ones repeats the old one 1 time in 90, so about 0.494
    // of the steps show a change. Over 1000 steps the tolerance of 0.06 is nearly four standard
    // deviations.
    EXPECT_NEAR(relabels / 1000.0, 0.5 * 89 / 90, 0.06);
    for (const auto& label : w.labels()) {
        ASSERT_EQ(label.size(), 2u);
        EXPECT_GE(std::stoi(label), 10);
    }
}

TEST_F(RailTest, LampGeometryColoursAndLabels)
{
    LCARSRailWidget w(random);
    // Lighting the first and the last lamp covers both alphas and both ends of the column.
    w.setLamps({ true, false, false, false, false, false, false, true }, 0);
    RecordingCanvas canvas;
    w.draw(canvas, { 20, 100, 120, 300 }, context(ScenarioEffects::idle()));
    auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
    auto labels = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(fills.size(), 8u);
    ASSERT_EQ(labels.size(), 8u);
    // The colours repeat after four lamps, so lamps 0 and 4 share one.
    const gfx::Color cycle[] = { theme.primary, theme.secondary, theme.accent, theme.warning };
    // (300 − 36) / 8 = 33 high with 4-point gaps, the first 4 below the top
    // and the last 4 above the bottom.
    for (std::size_t i = 0; i < 8; ++i) {
        // The pitch is 33 + 4 = 37, counted down from the top edge at 100 + 300 = 400. Lamp 7 thus
        // has its top at 396 − 259 = 137 and its bottom at 104.
        double top = 400 - 4 - static_cast<double>(i) * 37;
        if (i == 7) {
            EXPECT_EQ(top - 33, 104);
        }
        const auto& pill = fills[i].elements;
        // A rounded rect with radius 16.5 starts a radius in from its corner.
        EXPECT_EQ(pill[0].p, (gfx::Point { 24 + 16.5, top - 33 })) << i;
        EXPECT_EQ(pill[1].p, (gfx::Point { 136 - 16.5, top - 33 })) << i;
        EXPECT_EQ(pill[2].p, (gfx::Point { 136, top - 33 + 16.5 })) << i;
        // Dimmed, not hidden, when off.
        EXPECT_EQ(fills[i].color, cycle[i % 4].withAlpha(w.lit()[i] ? 1 : 0.35)) << i;
        EXPECT_EQ(labels[i].text, w.labels()[i]);
        // Label inset (33 − 14) / 2 vertically and 8 across.
        EXPECT_EQ(labels[i].rect, (gfx::Rect { 32, top - 33 + 9.5, 96, 14 })) << i;
        EXPECT_EQ(labels[i].color, theme.background);
        EXPECT_EQ(labels[i].font.size, 12);
    }
}

TEST_F(RailTest, CriticalTurnsEveryLampDangerOnlyWhenInvolved)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        bool danger;
    };
    for (const auto& row : { Row { "involved", story(ScenarioBeat::peak), true },
             Row { "uninvolved", story(ScenarioBeat::peak, false), false } }) {
        LCARSRailWidget w(random);
        RecordingCanvas canvas;
        RenderContext c = context(row.effects, UrgencyLevel::critical);
        // The preview flag accounts for the font size of 10 checked below, against 12 in a normal
        // draw.
        c.isPreview = true;
        w.draw(canvas, { 0, 0, 60, 140 }, c);
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(fills.size(), 8u);
        // A fresh rail is dark, hence the alpha of 0.35. Lamps 1 and 3 are tested because their
        // usual colours, secondary and warning, must both give way to danger.
        EXPECT_EQ(fills[1].color, (row.danger ? theme.danger : theme.secondary).withAlpha(0.35)) << row.name;
        EXPECT_EQ(fills[3].color, (row.danger ? theme.danger : theme.warning).withAlpha(0.35)) << row.name;
        // Lamps lower than 14 points take no label inset.
        auto labels = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        ASSERT_EQ(labels.size(), 8u);
        // Lamps are (140 − 36) / 8 = 13 high here, and the label takes that full height instead of
        // 14.
        EXPECT_EQ(labels[0].rect.height, (140 - 36) / 8.0);
        EXPECT_EQ(labels[0].font.size, 10);
    }
}
