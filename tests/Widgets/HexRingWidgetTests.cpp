/*
 * Checks a rotating hexagon display whose address text changes on a timer. Updates advance the
 * angle, the pulse and the address timer; draws turn that state into spokes, rings, dots and text
 * on a RecordingCanvas, which the tests read back in drawing order. The fixture offers an ambient
 * context and a story context, so the same checks can show what a story changes and what it leaves
 * alone. The size of the centre dot is a static calculation and is tested without a widget.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/HexRingWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct HexRingTest : ::testing::Test {
    RandomSource random { 9 };
    testing_support::WidgetContexts contexts { ThemeKind::neonFUI };
    // Refers into contexts, as the next member's initializer also uses it. Members are initialized
    // in the order they are declared, so contexts has to stay above both.
    const ThemePalette& theme = contexts.theme;
    const ScenarioEffects& peak = contexts.story(ScenarioCategory::security, ScenarioBeat::peak,
        { WidgetKind::statusGrid, WidgetKind::scanMap, WidgetKind::terminal });
    RenderContext context(bool story, bool showTitle = true) const
    {
        if (!story)
            return contexts.ambient({ .showTitle = showTitle });
        return contexts.context(peak, { .urgency = UrgencyLevel::critical, .showTitle = showTitle });
    }
    // The address is the last text drawn, after the title when there is one. Something must have
    // been drawn first, since back() on an empty list is undefined.
    static std::string address(const RecordingCanvas& canvas) { return canvas.texts().back(); }
};

// Lower-case digits and shortened numbers fail, so an address keeps its leading zeros.
bool isHex(const std::string& s)
{
    return s.size() == 4 && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

} // namespace

TEST_F(HexRingTest, AddressHoldsItsStartValueForTheFirstFourFifthsOfASecond)
{
    HexRingWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 200, 200 }, context(false));
    EXPECT_EQ(address(canvas), "ADDR 0x7F2A");
    // Seven steps of 0.1 stop at 0.7, just short of the 0.8 at which the address changes.
    for (int f = 0; f < 7; ++f)
        w.update(0.1, context(false));
    EXPECT_EQ(w.value(), "7F2A");
    EXPECT_NEAR(w.valueTimer(), 0.7, 1e-12);
}

TEST_F(HexRingTest, AddressChangesEveryFourFifthsOfASecondDuringStoriesToo)
{
    for (bool story : { false, true }) {
        HexRingWidget w(random);
        int changes = 0;
        std::string last = w.value();
        // 0.2 s steps: the timer reaches 0.8 on every fourth frame.
        for (int f = 1; f <= 40; ++f) {
            w.update(0.2, context(story));
            bool due = f % 4 == 0;
            if (due) {
                EXPECT_TRUE(isHex(w.value())) << w.value();
                // The timer restarts at exactly 0 rather than keeping a remainder.
                EXPECT_EQ(w.valueTimer(), 0);
                changes += w.value() != last;
                // Refreshed just on due frames, so the three frames that follow are compared with
                // the latest draw.
                last = w.value();
            } else {
                EXPECT_EQ(w.value(), last) << f;
            }
        }
        // A new draw may repeat the old digits, one time in 65536.
        EXPECT_GE(changes, 9);
        EXPECT_NEAR(w.angle(), 0.32 * 8, 1e-9);
        // 40 steps of 0.2 are 8 seconds, turning 0.32 and pulsing 1.2 radians a second with or
        // without a story. The pulse of 9.6 is past a full turn of about 6.28, so it is expected
        // to keep growing and not to wrap.
        EXPECT_NEAR(w.pulse(), 1.2 * 8, 1e-9);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 200, 200 }, context(story));
        EXPECT_EQ(address(canvas), "ADDR 0x" + w.value());
    }
}

TEST(HexRingGeometry, CentreDotNeverShrinksBelowThreePoints)
{
    struct Row {
        double radius, pulse, expected;
    };
    // The radius is 0.08 R plus 2.5 times the sine of the pulse, then raised to at least 3. For R
    // = 100 that is 8 at rest and swings between 5.5 and 10.5; for R = 0 and pulse 1 it would be
    // about 2.1.
    const Row rows[] = {
        { 100, 0, 8 },
        { 100, std::numbers::pi / 2, 10.5 },
        { 100, -std::numbers::pi / 2, 5.5 },
        { 20, 0, 3 }, // 1.6 is raised to 3
        { 0, 1, 3 },
    };
    for (const auto& row : rows)
        EXPECT_NEAR(HexRingWidget::centreDotRadius(row.radius, row.pulse), row.expected, 1e-12) << row.radius;
}

TEST_F(HexRingTest, CornerDotsAreNeverDangerAndTheCentreDotStaysPrimaryInAStory)
{
    HexRingWidget w(random);
    RecordingCanvas canvas;
    const gfx::Rect r { 0, 0, 300, 200 };
    w.draw(canvas, r, context(true));
    auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
    // Three rings of corner dots, the core, the centre dot.
    ASSERT_EQ(fills.size(), 5u);
    for (const auto& f : fills)
        EXPECT_NE(f.color.withAlpha(1), theme.danger);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(fills[static_cast<std::size_t>(k)].color, theme.accent.withAlpha(0.7));
    // The story context is critical, so a dot that followed urgency here would be danger instead.
    EXPECT_EQ(fills[4].color, theme.primary);

    // Outside a story the centre dot follows the wall's urgency.
    canvas.clear();
    RenderContext alarm = context(false);
    alarm.urgency = UrgencyLevel::critical;
    w.draw(canvas, r, alarm);
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::fill).back().color, theme.danger);
}

TEST_F(HexRingTest, RingsSpokesAndCoreAroundTheLoweredCentre)
{
    HexRingWidget w(random);
    for (bool title : { true, false }) {
        RecordingCanvas canvas;
        const gfx::Rect r { 10, 20, 300, 200 };
        w.draw(canvas, r, context(false, title));
        // The title band lowers the centre by 2, from the middle at 20 + 100 = 120.
        double cy = title ? 118 : 120;
        // The radius follows the shorter side, 200 and not 300, which gives 72.
        double radius = 0.36 * 200;
        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        // Spokes, three rings, the core's outline.
        ASSERT_EQ(strokes.size(), 5u);
        EXPECT_EQ(strokes[0].lineWidth, 0.8);
        // Six spokes of two elements each, a move and a line.
        ASSERT_EQ(strokes[0].elements.size(), 12u);
        // Angle 0: the first spoke runs along +x from 0.28 R to R.
        EXPECT_NEAR(strokes[0].elements[0].p.x, 160 + 0.28 * radius, 1e-9);
        EXPECT_NEAR(strokes[0].elements[1].p.x, 160 + radius, 1e-9);
        EXPECT_NEAR(strokes[0].elements[1].p.y, cy, 1e-9);
        // Indexed from the inner ring outwards; the outermost is drawn thicker, and the alphas
        // rise with it as 0.32, 0.50 and 0.68.
        const double widths[] = { 1.0, 1.0, 1.5 };
        for (int k = 0; k < 3; ++k) {
            const auto& ring = strokes[static_cast<std::size_t>(1 + k)];
            EXPECT_EQ(ring.lineWidth, widths[k]);
            EXPECT_EQ(ring.color, theme.primary.withAlpha(0.32 + 0.18 * k));
            // Ring k starts at k × 30° on radius (k + 1) / 3 R.
            double rho = (k + 1) / 3.0 * radius, psi = k * std::numbers::pi / 6;
            // Worked for k = 1: the radius is 48 and the angle 30°, so the ring starts about 41.57
            // right of the centre and 24 above it.
            EXPECT_NEAR(ring.elements[0].p.x, 160 + rho * std::cos(psi), 1e-9);
            EXPECT_NEAR(ring.elements[0].p.y, cy + rho * std::sin(psi), 1e-9);
        }
        EXPECT_EQ(strokes[4].color, theme.accent.withAlpha(0.9));
        auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        ASSERT_EQ(texts.size(), title ? 2u : 1u);
        if (title) {
            EXPECT_EQ(texts[0].text, "HEX CORE");
        }
        // The address box is 8 in from the sides and 7 above the bottom edge, and the title does
        // not move it.
        EXPECT_EQ(texts.back().rect, (gfx::Rect { 18, 27, 284, 14 }));
        EXPECT_EQ(texts.back().color, theme.secondary);
    }
}
