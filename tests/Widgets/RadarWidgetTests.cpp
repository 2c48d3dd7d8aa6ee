/*
 * Checks a sweeping radar scope: how far the beam turns per update, which contacts it refreshes,
 * how many live at once and what is drawn. Angles are in radians and fall as the beam turns
 * clockwise, wrapping from 0 to 2π, so an update sweeps the arc from lastAngle down to angle. The
 * first update seeds contacts unless setSweep has supplied them together with a beam position, as
 * the tests after the first one do. Trimming, spawning and colour then depend on the story beat
 * and on whether the radar is involved in it.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/RadarWidget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace glimmer;
using gfx::RecordingCanvas;
using Blip = RadarWidget::Blip;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

struct RadarTest : ::testing::Test {
    RandomSource random { 3 };
    testing_support::WidgetContexts contexts { ThemeKind::phosphor, "CONTACT LOCK" };
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;
    const ScenarioEffects& sensors(ScenarioBeat beat)
    {
        return contexts.story(
            ScenarioCategory::sensors, beat, { WidgetKind::radar, WidgetKind::scanMap, WidgetKind::waveform });
    }
    RenderContext context(const ScenarioEffects& e, UrgencyLevel u = UrgencyLevel::nominal) const
    {
        return contexts.context(e, { .urgency = u });
    }
};

} // namespace

TEST_F(RadarTest, FirstUpdateSeedsFourToSevenContactsOrOneMoreWhenInvolved)
{
    ScenarioEffects peak = sensors(ScenarioBeat::peak);
    for (bool involved : { false, true }) {
        int lo = 100, hi = 0;
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            RandomSource r(seed);
            RadarWidget w(r);
            w.update(0.1, context(involved ? peak : ambient));
            EXPECT_TRUE(w.seeded());
            // Starting from 0, a turn of 0.55 × 0.1 = 0.055 wraps to 2π - 0.055; involvement in a
            // peak raises the rate to 1.4.
            EXPECT_NEAR(w.angle(), twoPi - (involved ? 1.4 : 0.55) * 0.1, 1e-12);
            EXPECT_EQ(w.lastAngle(), 0);
            int n = static_cast<int>(w.blips().size());
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            for (const auto& b : w.blips()) {
                ASSERT_GE(b.radius, 0.15);
                ASSERT_LE(b.radius, 0.95);
                ASSERT_GE(b.intensity, 0.45);
                ASSERT_LE(b.intensity, 1);
            }
        }
        // A peak may add a contact on the first frame too.
        EXPECT_EQ(lo, involved ? 5 : 4);
        // Involved seeding gives 5 to 8 contacts and a spawn in the same frame can make 9, so the
        // maximum over 200 seeds may be either 8 or 9.
        EXPECT_GE(hi, involved ? 8 : 7);
        EXPECT_LE(hi, involved ? 9 : 7);
    }
}

TEST_F(RadarTest, SweepRefreshesContactsItPassedIncludingAcrossZero)
{
    struct Row {
        double from, to, theta;
        bool swept;
    };
    // Both ends of the arc count as swept, as the rows at 0.05, 0.9 and 1.0 show. Contact angles
    // outside one turn are reduced for the comparison.
    const Row rows[] = {
        // 0.05 → 6.25 crosses 0: swept arc is [6.25, 2π) ∪ [0, 0.05].
        { 0.05, 6.25, 0.0, true },
        { 0.05, 6.25, 0.04, true },
        { 0.05, 6.25, 0.05, true },
        { 0.05, 6.25, 6.26, true },
        { 0.05, 6.25, twoPi + 0.02, true }, // reduced to 0.02
        { 0.05, 6.25, -0.01, true }, // reduced to 2π − 0.01
        { 0.05, 6.25, 0.06, false },
        { 0.05, 6.25, 6.24, false },
        { 0.05, 6.25, 3.0, false },
        { 1.0, 0.9, 0.95, true },
        { 1.0, 0.9, 0.9, true },
        { 1.0, 0.9, 1.0, true },
        { 1.0, 0.9, 1.05, false },
        { 1.0, 0.9, 0.85, false },
    };
    for (const auto& row : rows) {
        RadarWidget w(random);
        // The contact starts at 0.45, the lowest intensity a contact has, so fading cannot lower
        // it and a rise means the beam passed.
        w.setSweep(row.from, { Blip { row.theta, 0.5, 0.45 } });
        // From 0.05 to 6.25 the raw difference is -6.2; adding 2π gives a turn of about 0.083, or
        // 0.15 s at 0.55 radians a second.
        double turn = row.from - row.to;
        if (turn < 0)
            turn += twoPi;
        w.update(turn / 0.55, context(ambient));
        ASSERT_NEAR(w.angle(), row.to, 1e-9);
        const Blip& b = w.blips()[0];
        if (row.swept) {
            EXPECT_GE(b.intensity, 0.55) << row.from << "→" << row.to << " at " << row.theta;
            EXPECT_NEAR(b.radius, 0.5, 0.06);
            // A refresh shifts the contact by small random amounts but leaves its stored angle
            // unreduced, so 2π + 0.02 stays near that value.
            EXPECT_NEAR(b.angle, row.theta, 0.04);
        } else {
            EXPECT_EQ(b.intensity, 0.45) << row.from << "→" << row.to << " at " << row.theta;
            EXPECT_EQ(b.radius, 0.5);
            EXPECT_EQ(b.angle, row.theta);
        }
    }
}

TEST_F(RadarTest, PopulationControl)
{
    auto contacts = [](int n) {
        std::vector<Blip> v;
        for (int i = 0; i < n; ++i)
            v.push_back({ 1.0 + 0.3 * i, 0.5, 0.8 }); // clear of the sweep near 0
        return v;
    };
    struct Row {
        const char* name;
        std::optional<ScenarioBeat> beat;
        int before, after;
    };
    // An ambient panel keeps seven contacts, but twelve are cut to six, not seven. An involved
    // clear beat cuts eight likewise, while rising and resolution keep theirs.
    for (auto row : { Row { "ambient trims", std::nullopt, 12, 6 }, Row { "ambient keeps seven", std::nullopt, 7, 7 },
             Row { "involved clear trims", ScenarioBeat::clear, 8, 6 },
             Row { "involved rising keeps", ScenarioBeat::rising, 12, 12 },
             Row { "involved resolution keeps", ScenarioBeat::resolution, 9, 9 } }) {
        RadarWidget w(random);
        w.setSweep(0.5, contacts(row.before));
        ScenarioEffects e = row.beat ? sensors(*row.beat) : ambient;
        w.update(1.0 / 30, context(e));
        ASSERT_EQ(static_cast<int>(w.blips().size()), row.after) << row.name;
        // Matching angles show that trimming removes contacts from the end and keeps the order of
        // the rest.
        for (int i = 0; i < row.after; ++i)
            EXPECT_EQ(w.blips()[static_cast<std::size_t>(i)].angle, 1.0 + 0.3 * i) << row.name;
    }
}

TEST_F(RadarTest, PeakSpawnsContactsOnTheSweepLineUpToTen)
{
    ScenarioEffects peak = sensors(ScenarioBeat::peak);
    RadarWidget full(random);
    full.setSweep(0.5, std::vector<Blip>(10, Blip { 4.0, 0.5, 0.8 }));
    for (int f = 0; f < 3000; ++f)
        full.update(1.0 / 30, context(peak, UrgencyLevel::critical));
    EXPECT_EQ(full.blips().size(), 10u);

    RadarWidget growing(random);
    growing.setSweep(0.5, std::vector<Blip>(3, Blip { 4.0, 0.5, 0.8 }));
    std::size_t count = 3;
    for (int f = 0; f < 3000 && count < 10; ++f) {
        growing.update(1.0 / 30, context(peak, UrgencyLevel::critical));
        if (growing.blips().size() > count) {
            // At most one contact arrives per update, added at the back.
            ASSERT_EQ(growing.blips().size(), count + 1);
            const Blip& b = growing.blips().back();
            // Born on the sweep line, then refreshed by the same frame's pass.
            EXPECT_NEAR(b.angle, growing.angle(), 0.04 + 1e-12);
            EXPECT_GE(b.radius, 0.15);
            count = growing.blips().size();
        }
    }
    EXPECT_EQ(count, 10u);
    // Ten more seconds confirm that the limit also holds once spawning itself has reached it.
    for (int f = 0; f < 300; ++f)
        growing.update(1.0 / 30, context(peak, UrgencyLevel::critical));
    EXPECT_EQ(growing.blips().size(), 10u);
}

TEST_F(RadarTest, BlipColoursFollowPanelUrgencyButHalosStayWarning)
{
    struct Row {
        const char* name;
        bool involved;
        gfx::Color nearColour, farColour;
    };
    for (auto row : { Row { "involved critical", true, theme.danger, theme.danger },
             Row { "uninvolved critical", false, theme.warning, theme.accent } }) {
        ScenarioEffects e = sensors(ScenarioBeat::peak);
        if (!row.involved)
            e.involvedKinds = { WidgetKind::gauge };
        RadarWidget w(random);
        // The beam at 1.0 moves towards smaller angles, so the contact at 1.05 was just passed,
        // while the one at 3.0 lies far behind; of the two, the first alone gets a halo.
        w.setSweep(1.0, { Blip { 1.05, 0.5, 1.0 }, Blip { 3.0, 0.5, 1.0 } });
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 300, 228 }, context(e, UrgencyLevel::critical));

        // No chrome: the wedge, then one fill per contact.
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(fills.size(), 3u) << row.name;
        gfx::Color accent = row.involved ? theme.danger : theme.primary;
        EXPECT_EQ(fills[0].color, accent.withAlpha(0.22)) << row.name;
        EXPECT_EQ(fills[1].color, row.nearColour) << row.name;
        EXPECT_EQ(fills[2].color, row.farColour) << row.name;

        // Three rings and the crosshair, the sweep line, one halo.
        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        ASSERT_EQ(strokes.size(), 6u) << row.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(strokes[static_cast<std::size_t>(i)].color, theme.panelStroke.withAlpha(0.45));
        EXPECT_EQ(strokes[4].color, accent.withAlpha(0.7));
        EXPECT_EQ(strokes[4].lineWidth, 1.5);
        EXPECT_EQ(strokes[5].color, theme.warning.withAlpha(0.35));
    }
}

TEST_F(RadarTest, ScopeGeometryAndTitle)
{
    RadarWidget w(random);
    // The beam points straight up, which makes its end point and the wedge's start angle easy to
    // state: (300, 260) and 90°.
    w.setSweep(std::numbers::pi / 2, { Blip { 0, 0.5, 0.8 } });
    gfx::Rect r { 100, 50, 400, 228 };
    RecordingCanvas canvas;
    w.draw(canvas, r, context(sensors(ScenarioBeat::rising), UrgencyLevel::elevated));

    auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "RADAR — CONTACT LOCK");
    // A fixed 140-point box: a longer title wraps and is clipped there.
    EXPECT_EQ(texts[0].rect, (gfx::Rect { 108, 260, 140, 16 }));
    EXPECT_EQ(texts[0].color, theme.warning);

    // R = (228 − 28) / 2 = 100 around (300, 160).
    auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
    // Stroke 2 is a ring starting at its rightmost point, stroke 3 the crosshair starting at the
    // left.
    EXPECT_EQ(strokes[2].elements[0].p, (gfx::Point { 400, 160 }));
    EXPECT_EQ(strokes[3].elements[0].p, (gfx::Point { 200, 160 }));
    EXPECT_NEAR(strokes[4].elements[1].p.x, 300, 1e-9);
    EXPECT_NEAR(strokes[4].elements[1].p.y, 260, 1e-9);
    auto wedge = canvas.opsOf(RecordingCanvas::Kind::fill)[0];
    ASSERT_EQ(wedge.elements.size(), 3u);
    EXPECT_EQ(wedge.elements[1].op, gfx::Path::Op::arc);
    // For an arc, c1.x holds the radius and c2 the start and end angles in degrees, so 90 to 125
    // is a 35° wedge behind the beam.
    EXPECT_EQ(wedge.elements[1].c1.x, 100);
    EXPECT_NEAR(wedge.elements[1].c2.x, 90, 1e-9);
    EXPECT_NEAR(wedge.elements[1].c2.y, 125, 1e-9);
    EXPECT_FALSE(wedge.elements[1].clockwise);

    // Without a title the scope grows and recentres.
    canvas.clear();
    RenderContext plain = context(ambient);
    plain.showTitle = false;
    w.draw(canvas, r, plain);
    // The radius becomes 106 around (300, 164), which moves the rightmost point from 400 to 406.
    // The canvas had to be cleared, since index 2 would otherwise find the first drawing's ring.
    EXPECT_EQ(canvas.opsOf(RecordingCanvas::Kind::stroke)[2].elements[0].p, (gfx::Point { 406, 164 }));
}

// The shaded wedge is an afterglow: it covers the ground the clockwise beam
// has just swept, never the ground ahead of it.
TEST_F(RadarTest, WedgeTrailsTheSweep)
{
    // The update turns the beam by 0.0275, so a start of 0.02 crosses zero and the wedge spans the
    // seam: it begins near 359.6° and ends near 394.6°.
    for (double start : { 1.0, 0.02, 4.5 }) {
        RadarWidget w(random);
        w.setSweep(start, { Blip { 0, 0.5, 0.8 } });
        w.update(0.05, context(ambient));
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 300, 300 }, context(ambient));
        auto arc = canvas.opsOf(RecordingCanvas::Kind::fill)[0].elements[1];
        ASSERT_EQ(arc.op, gfx::Path::Op::arc);
        ASSERT_FALSE(arc.clockwise);
        auto inWedge = [&](double radians) {
            // Degrees from the wedge's start to the given angle. fmod takes the sign of its
            // argument, so 720 is added to keep that positive; measuring from the start lets a
            // wedge that ends beyond 360° work.
            double offset = std::fmod(radians * 180 / std::numbers::pi - arc.c2.x + 720, 360);
            return offset > 1e-9 && offset < arc.c2.y - arc.c2.x;
        };
        EXPECT_NEAR(arc.c2.x, w.angle() * 180 / std::numbers::pi, 1e-9) << start;
        EXPECT_NEAR(arc.c2.y - arc.c2.x, 35, 1e-9) << start;
        EXPECT_TRUE(inWedge(w.lastAngle())) << start; // where the beam just was
        EXPECT_FALSE(inWedge(w.angle() - 0.1)) << start; // where it goes next
    }
}
