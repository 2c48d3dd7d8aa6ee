/*
 * Checks a signal plot with two traces along its data path. draw sets the number of samples from
 * the plot width and creates them unscaled at first; update advances the phase at a speed set by
 * the story and recomputes existing samples with an amplitude set by the urgency. Tests of scaled
 * samples therefore draw once, update, and then read or draw again. Expected values come from a
 * separate copy of the formula.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/WaveformWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

// The trace as designed: three summed sines.
double wave(int i, double p)
{
    // The weights 0.5, 0.3 and 0.2 add up to 1, so a sample lies within -1 to 1 before scaling;
    // the bounds on the drawn traces below build on this.
    double a = p + 0.09 * i, b = 0.22 * i;
    return 0.5 * std::sin(1.1 * a + b) + 0.3 * std::sin(1.7 * b + 2.4 * a) + 0.2 * std::sin(0.4 * b + 4.2 * a);
}

// Member order counts: random comes before the widget made from it, and contexts before the theme
// reference into it.
struct WaveformTest : ::testing::Test {
    RandomSource random { 1 };
    WaveformWidget widget { random };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "CONTACT LOCK" };
    const ThemePalette& theme = contexts.theme;
    const ScenarioEffects& story(ScenarioBeat beat, WidgetKindSet kinds)
    {
        return contexts.story(ScenarioCategory::sensors, beat, kinds);
    }
};

} // namespace

TEST_F(WaveformTest, FirstUpdateOnlyAdvancesPhaseThenDrawCreatesUnscaledSamples)
{
    RenderContext c = contexts.ambient({ .urgency = UrgencyLevel::critical });
    // With no samples there is nothing to scale: the phase moves by 0.5 x 0.7 = 0.35, and the
    // later draw leaves out the factor 1.35 that critical urgency gives in an update.
    widget.update(0.5, c);
    EXPECT_TRUE(widget.samples().empty());
    EXPECT_DOUBLE_EQ(widget.phase(), 0.35);

    RecordingCanvas canvas;
    widget.draw(canvas, { 0, 0, 400, 200 }, c);
    ASSERT_EQ(widget.samples().size(), 120u); // plot 384 / 3.2
    for (int i = 0; i < 120; ++i)
        EXPECT_DOUBLE_EQ(widget.samples()[static_cast<std::size_t>(i)], wave(i, 0.35)) << i;
}

TEST_F(WaveformTest, SampleCountFollowsPlotWidth)
{
    // One widget takes the whole sequence, so a redraw must also shrink the set, from 320 to 151
    // to 48. The count is rounded down and kept within 48 to 320: a panel of 300 gives 284 / 3.2 =
    // 88.75, hence 88, and 169.5 gives 47.97, raised to 48.
    struct Row {
        double panelWidth;
        std::size_t count;
    };
    // Plot width is the panel less 16 points.
    for (auto row :
        { Row { 10, 48 }, Row { 19.2, 48 }, Row { 100, 48 }, Row { 169.5, 48 }, Row { 173, 49 }, Row { 300, 88 },
            Row { 303, 89 }, Row { 1041, 320 }, Row { 1200, 320 }, Row { 500, 151 }, Row { 100, 48 } }) {
        RecordingCanvas canvas;
        widget.draw(canvas, { 0, 0, row.panelWidth, 200 }, contexts.ambient());
        EXPECT_EQ(widget.samples().size(), row.count) << row.panelWidth;
    }
    // Converting NaN to an integer is undefined in C++, so the limits have to catch it first.
    EXPECT_EQ(WaveformWidget::sampleCount(std::nan("")), 48);
    EXPECT_EQ(WaveformWidget::sampleCount(-5), 48);
}

TEST_F(WaveformTest, SpeedAndAmplitudeByStoryInvolvement)
{
    struct Row {
        const char* name;
        std::optional<ScenarioBeat> contextBeat;
        std::optional<ScenarioBeat> effectsBeat;
        bool involved;
        UrgencyLevel urgency;
        double speed, amplitude;
    };
    using B = ScenarioBeat;
    using U = UrgencyLevel;
    // Speed follows the beat when the effects carry one and list this widget. Amplitude follows
    // urgency in that case and also with no story at all, which is why critical gives 1.35 in
    // ambient but 1 for an uninvolved peak.
    const Row rows[] = {
        { "ambient", std::nullopt, std::nullopt, false, U::nominal, 0.7, 1 },
        { "ambient critical", std::nullopt, std::nullopt, false, U::critical, 0.7, 1.35 },
        { "story without effects beat", B::peak, std::nullopt, true, U::critical, 0.7, 1 },
        { "uninvolved peak", B::peak, B::peak, false, U::critical, 0.7, 1 },
        { "involved rising", B::rising, B::rising, true, U::elevated, 1.1, 1.15 },
        { "involved peak", B::peak, B::peak, true, U::critical, 1.6, 1.35 },
        { "involved resolution early", B::resolution, B::resolution, true, U::critical, 1.0, 1.35 },
        { "involved resolution late", B::resolution, B::resolution, true, U::elevated, 1.0, 1.15 },
        { "involved clear", B::clear, B::clear, true, U::resolved, 0.7, 1.15 },
    };
    for (const auto& row : rows) {
        RandomSource r(1);
        WaveformWidget w(r);
        ScenarioEffects e;
        e.beat = row.effectsBeat;
        if (row.involved)
            e.involvedKinds = { WidgetKind::waveform };
        RenderContext c = contexts.context(e, { .urgency = row.urgency });
        c.scenarioBeat = row.contextBeat; // a story may be on before its effects are
        RecordingCanvas canvas;
        // The draw comes first to create samples, 184 / 3.2 = 57 of them; without it the update
        // would move the phase and have nothing to scale. The amplitude applies in full after one
        // update.
        w.draw(canvas, { 0, 0, 200, 100 }, c);
        w.update(0.25, c);
        EXPECT_DOUBLE_EQ(w.phase(), row.speed * 0.25) << row.name;
        for (int i = 0; i < 48; ++i)
            ASSERT_NEAR(w.samples()[static_cast<std::size_t>(i)], wave(i, row.speed * 0.25) * row.amplitude, 1e-12)
                << row.name << " sample " << i;
    }
}

TEST_F(WaveformTest, TracesAndTitleAtAnInvolvedCriticalPeak)
{
    RenderContext c
        = contexts.context(story(ScenarioBeat::peak, { WidgetKind::waveform }), { .urgency = UrgencyLevel::critical });
    gfx::Rect r { 10, 20, 400, 200 };
    gfx::Rect plot { 18, 42, 384, 156 };
    RecordingCanvas canvas;
    widget.draw(canvas, r, c);
    for (int f = 0; f < 300; ++f)
        widget.update(1.0 / 30, c);
    // Drops the first draw, which was needed just to create the samples, so the counts below
    // belong to one frame.
    canvas.clear();
    widget.draw(canvas, r, c);

    auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "SIGNAL — CONTACT LOCK");
    EXPECT_EQ(texts[0].rect, (gfx::Rect { 18, 202, 384, 16 }));
    EXPECT_EQ(texts[0].font.size, 14);
    EXPECT_EQ(texts[0].color, theme.mutedText);

    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    ASSERT_EQ(strokes.size(), 2u);
    const auto& main = strokes[0];
    const auto& echo = strokes[1];
    EXPECT_EQ(main.color, theme.danger);
    EXPECT_EQ(main.lineWidth, 1.6);
    EXPECT_EQ(echo.color, theme.secondary.withAlpha(0.3));
    EXPECT_EQ(echo.lineWidth, 1);
    ASSERT_EQ(main.elements.size(), 120u);
    // The 120 points span the plot from edge to edge, a mean gap of 384 / 119 = 3.23 points and
    // not the 3.2 used for the count.
    EXPECT_DOUBLE_EQ(main.elements.front().p.x, plot.minX());
    EXPECT_DOUBLE_EQ(main.elements.back().p.x, plot.maxX());
    double reach = 0;
    for (std::size_t i = 0; i < main.elements.size(); ++i) {
        // With the middle at y = 120, a sample of 0.5 lies at 151.2 on the main trace and at
        // 102.84 on the echo, which is mirrored and flatter.
        double s = widget.samples()[i];
        EXPECT_NEAR(main.elements[i].p.y, plot.midY() + s * plot.height * 0.4, 1e-9);
        EXPECT_NEAR(echo.elements[i].p.y, plot.midY() - 0.22 * s * plot.height, 1e-9);
        reach = std::max(reach, std::abs(main.elements[i].p.y - plot.midY()));
    }
    EXPECT_LE(reach, 1.35 * 0.4 * plot.height);
    // The lower bound is 67.4 points. Unscaled samples reach 0.4 x 156 = 62.4 at most, so passing
    // it proves that the amplitude was applied.
    EXPECT_GT(reach, 0.8 * 1.35 * 0.4 * plot.height);
}

TEST_F(WaveformTest, AmbientTitleWheneverNotInvolved)
{
    const ScenarioEffects& other = story(ScenarioBeat::peak, { WidgetKind::radar });
    // A story that lists only the radar must look the same here as no story: plain title and
    // primary colour.
    for (const ScenarioEffects* e : { &ScenarioEffects::idle(), &other }) {
        for (bool preview : { false, true }) {
            RenderContext c = contexts.context(*e, { .isPreview = preview });
            RecordingCanvas canvas;
            widget.draw(canvas, { 0, 0, 300, 150 }, c);
            auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, "SIGNAL / OSC");
            EXPECT_EQ(texts[0].font.size, preview ? 11 : 14);
            // Uninvolved panels stay in the nominal colour even at the peak.
            EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::stroke)[0].color, theme.primary);
        }
    }
}

TEST_F(WaveformTest, WithoutTitleThePlotUsesTheSmallerInset)
{
    RecordingCanvas canvas;
    widget.draw(canvas, { 0, 0, 200, 100 }, contexts.ambient({ .showTitle = false }));
    EXPECT_TRUE(canvas.opsOf(RecordingCanvas::Kind::textInRect).empty());
    // A plot of 76 points around y = 50, and samples of amplitude at most 1.
    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    ASSERT_EQ(strokes.size(), 2u);
    // No update has run, so the samples are unscaled and stay within 0.4 x 76 = 30.4 points of the
    // middle.
    for (const auto& el : strokes[0].elements)
        EXPECT_LE(std::abs(el.p.y - 50), 0.4 * 76 + 1e-9);
    EXPECT_TRUE(canvas.opsOf(RecordingCanvas::Kind::fill).empty()); // no chrome, not focused
}
