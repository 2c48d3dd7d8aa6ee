/*
 * Drives a ring of ten letters through update and draw, and checks where the highlight goes, which
 * letters change or lock and what gets painted. The fixture builds story effects and wraps them in
 * render contexts, which refer to the effects and so must not outlive them. Where a test needs a
 * known state it sets one with setState, advances the widget by chosen time steps, then reads its
 * accessors or the operations a recording canvas collected. Random outcomes are checked by range,
 * or by their share over many trials.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/DrawUtil.hpp"
#include "Widgets/LetterRingWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

constexpr std::array<bool, 10> noneDecoded {};
constexpr std::array<bool, 10> allDecoded { true, true, true, true, true, true, true, true, true, true };

struct LetterRingTest : ::testing::Test {
    RandomSource random { 13 };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "RE-KEY" };
    // Refers into contexts, so contexts has to be declared, and thereby built, before it.
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;

    // An uninvolved story still runs, but names the gauge as the panel it touches, which lets a
    // test tell the beat's own effect from that of involvement.
    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::security, beat,
            involved ? WidgetKindSet { WidgetKind::letterRing } : WidgetKindSet { WidgetKind::gauge });
    }
    RenderContext context(const ScenarioEffects& e, bool showTitle = true) const
    {
        return contexts.context(
            e, { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal, .showTitle = showTitle });
    }
};

} // namespace

TEST_F(LetterRingTest, StartsOnItsOwnLettersUnlockedAndStepping)
{
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        RandomSource r(seed);
        LetterRingWidget w(r);
        EXPECT_EQ(w.letters(), "QUAUAULROS");
        EXPECT_EQ(w.lit(), 0);
        EXPECT_EQ(w.direction(), 1);
        EXPECT_EQ(w.decoded(), noneDecoded);
        EXPECT_FALSE(w.paused());
        EXPECT_GE(w.nextStepIn(), 0.35);
        EXPECT_LE(w.nextStepIn(), 0.55);
    }
}

TEST_F(LetterRingTest, TheHighlightWrapsBothWays)
{
    struct Row {
        int lit, direction, after;
    };
    for (auto row : { Row { 0, -1, 9 }, Row { 9, 1, 0 }, Row { 4, 1, 5 }, Row { 4, -1, 3 } }) {
        LetterRingWidget w(random);
        w.setState(row.lit, row.direction, 0, noneDecoded);
        w.update(0.6, context(ambient)); // past any first step delay
        EXPECT_EQ(w.lit(), row.after) << row.lit << " " << row.direction;
        // The accumulated wait is dropped, not carried over: 0.6 s covers the delay, and none of
        // the excess counts towards the next step.
        EXPECT_EQ(w.moveAccum(), 0);
    }
}

TEST_F(LetterRingTest, StepDelaysFollowTheBeat)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        double lo, hi; // seconds
        double turn; // radians per second
    };
    const Row rows[] = {
        { "ambient", ambient, 0.32, 0.55, 0.12 },
        { "uninvolved peak", story(ScenarioBeat::peak, false), 0.32, 0.55, 0.12 },
        { "involved rising", story(ScenarioBeat::rising), 0.22, 0.38, 0.22 },
        { "involved peak", story(ScenarioBeat::peak), 0.1, 0.18, 0.22 },
    };
    for (const auto& row : rows) {
        LetterRingWidget w(random);
        double lo = 1, hi = 0, first = w.nextStepIn();
        int steps = 0, lit = w.lit();
        const double dt = 1.0 / 60;
        // Two minutes at 60 frames a second leave room for well over 100 steps: at the slowest
        // ambient delay of 0.55 s, 120 s hold about 218, less the time spent paused.
        for (int f = 0; f < 60 * 120; ++f) {
            // Delay, wait and pause are read before the update, because a step resets the wait and
            // draws a new delay.
            double due = w.nextStepIn();
            double waited = w.moveAccum();
            bool paused = w.paused();
            w.update(dt, context(row.effects));
            if (w.lit() == lit)
                continue;
            // A step comes only once its delay has run, never while paused.
            ASSERT_FALSE(paused);
            ASSERT_GE(waited + dt, due);
            lit = w.lit();
            ++steps;
            lo = std::min(lo, w.nextStepIn());
            hi = std::max(hi, w.nextStepIn());
        }
        EXPECT_GT(steps, 100) << row.name;
        EXPECT_GE(lo, row.lo) << row.name;
        EXPECT_LE(hi, row.hi) << row.name;
        // The delays seen must span most of their range, which a fixed delay would not: ambient
        // allows 0.23 s of spread, so more than 0.184 s must appear.
        EXPECT_GT(hi - lo, 0.8 * (row.hi - row.lo)) << row.name;
        EXPECT_NE(first, w.nextStepIn());
        // The angle grows without being reduced to one turn, and pauses do not hold it back: at
        // 0.22 radians a second, 120 s give 26.4, more than four turns.
        EXPECT_NEAR(w.angle(), 120 * row.turn, 1e-6) << row.name;
    }
}

TEST_F(LetterRingTest, AResolutionLocksEveryPositionItReaches)
{
    LetterRingWidget w(random);
    // The context refers to the effects, so they must outlive it.
    const ScenarioEffects effects = story(ScenarioBeat::resolution);
    RenderContext c = context(effects);
    // A question mark stands for a position not reached yet; the letter found there at the step
    // replaces it.
    std::string locked(10, '?');
    for (int f = 0; f < 30 * 40; ++f) {
        int before = w.lit();
        w.update(1.0 / 30, c);
        if (w.lit() != before) {
            ASSERT_TRUE(w.decoded()[static_cast<std::size_t>(w.lit())]);
            locked[static_cast<std::size_t>(w.lit())] = w.letters()[static_cast<std::size_t>(w.lit())];
        }
        // A locked position keeps its letter.
        for (std::size_t i = 0; i < 10; ++i) {
            if (locked[i] != '?') {
                ASSERT_EQ(w.letters()[i], locked[i]) << "frame " << f;
            }
        }
    }
    EXPECT_EQ(w.decoded(), allDecoded);

    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 200, 200 }, c);
    auto glyphs = canvas.opsOf(RecordingCanvas::Kind::text);
    ASSERT_EQ(glyphs.size(), 10u);
    // The lit position takes the success colour as well, so a lock outranks the highlight during a
    // resolution.
    for (const auto& g : glyphs)
        EXPECT_EQ(g.color, DrawUtil::drawColor(theme.success));
}

TEST_F(LetterRingTest, OutsideAResolutionStepsUnlockHalfTheTime)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        double unlockShare;
    };
    const Row rows[] = {
        { "ambient", ambient, 0.5 },
        { "involved clear", story(ScenarioBeat::clear), 0.5 },
        { "uninvolved resolution", story(ScenarioBeat::resolution, false), 0.5 },
        { "involved rising", story(ScenarioBeat::rising), 0 },
        { "involved peak", story(ScenarioBeat::peak), 0 },
    };
    for (const auto& row : rows) {
        LetterRingWidget w(random);
        w.setState(0, 1, 0, allDecoded);
        int steps = 0, unlocked = 0;
        for (int f = 0; f < 30 * 1200 && steps < 600; ++f) {
            int before = w.lit();
            w.update(1.0 / 30, context(row.effects));
            if (w.lit() == before)
                continue;
            ++steps;
            unlocked += !w.decoded()[static_cast<std::size_t>(w.lit())];
            // Everything is locked again so that the next step also starts from a locked position,
            // while highlight, direction and any running pause carry over.
            w.setState(w.lit(), w.direction(), w.pauseRemaining(), allDecoded);
        }
        ASSERT_EQ(steps, 600) << row.name;
        // With 600 steps a share of 0.5 has a standard deviation of about 0.02, so 0.07 leaves
        // room for more than three of them.
        EXPECT_NEAR(unlocked / 600.0, row.unlockShare, 0.07) << row.name;
    }
}

TEST_F(LetterRingTest, AnEndingPauseReversesTheDirectionMostOfTheTime)
{
    LetterRingWidget w(random);
    int reversed = 0;
    for (int k = 0; k < 2000; ++k) {
        // A pause of 0.05 s runs out inside the 0.1 s update, so each trial ends one pause from
        // the same state.
        w.setState(3, 1, 0.05, noneDecoded);
        double angle = w.angle();
        w.update(0.1, context(ambient));
        ASSERT_EQ(w.lit(), 3); // the frame that ends a pause takes no step
        ASSERT_FALSE(w.paused());
        // The ring keeps turning through the pause: 0.1 s at 0.12 radians a second is 0.012.
        ASSERT_NEAR(w.angle() - angle, 0.012, 1e-12);
        reversed += w.direction() == -1;
    }
    EXPECT_NEAR(reversed / 2000.0, 0.65, 0.04);
}

TEST_F(LetterRingTest, ScrambleIntervalFollowsPauseAndPeak)
{
    struct Row {
        const char* name;
        bool paused;
        ScenarioEffects effects;
        double interval; // seconds
    };
    // A pause shortens the interval, but an involved peak sets 0.06 s with or without one.
    const Row rows[] = {
        { "ambient", false, ambient, 0.14 },
        { "paused", true, ambient, 0.09 },
        { "involved peak", false, story(ScenarioBeat::peak), 0.06 },
        { "paused at an involved peak", true, story(ScenarioBeat::peak), 0.06 },
        { "uninvolved peak", false, story(ScenarioBeat::peak, false), 0.14 },
    };
    for (const auto& row : rows) {
        LetterRingWidget w(random);
        w.setState(2, 1, row.paused ? 5 : 0, noneDecoded);
        // Stopping 5 ms short shows the timer still running, at 0.135 s for the ambient row; the
        // last 5 ms complete the interval and reset it to 0.
        w.update(row.interval - 0.005, context(row.effects));
        EXPECT_NEAR(w.scrambleAccum(), row.interval - 0.005, 1e-12) << row.name;
        w.update(0.005, context(row.effects));
        EXPECT_EQ(w.scrambleAccum(), 0) << row.name;
    }
}

TEST_F(LetterRingTest, ADecodedLetterScramblesOnlyAtThePeak)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        bool scrambles;
    };
    const Row rows[] = {
        { "ambient", ambient, false },
        { "involved resolution", story(ScenarioBeat::resolution), false },
        { "involved peak", story(ScenarioBeat::peak), true },
    };
    for (const auto& row : rows) {
        LetterRingWidget w(random);
        w.setState(1, 1, 30, allDecoded); // paused: no steps
        int changes = 0;
        // A 0.1 s frame exceeds both the paused interval of 0.09 s and the peak's 0.06 s, so in
        // the ambient and peak rows a scramble falls due every frame, and an unchanged letter
        // means the lock held.
        for (int f = 0; f < 60; ++f) {
            char before = w.letters()[1];
            w.update(0.1, context(row.effects));
            changes += w.letters()[1] != before;
        }
        // A scramble may draw the letter already there, hence more than 30 of 60 and not all; the
        // two checks together reject a count from 1 to 30.
        EXPECT_EQ(changes > 30, row.scrambles) << row.name;
        EXPECT_EQ(changes == 0, !row.scrambles) << row.name;
    }
}

TEST_F(LetterRingTest, TheLitPositionGlowsBrighterInWarningWhilePaused)
{
    struct Row {
        bool paused;
        gfx::Color color;
        double haloAlpha;
    };
    for (auto row : { Row { false, theme.accent, 0.28 }, Row { true, theme.warning, 0.4 } }) {
        LetterRingWidget w(random);
        w.setState(4, 1, row.paused ? 1 : 0, noneDecoded);
        RecordingCanvas canvas;
        gfx::Rect panel { 0, 0, 300, 200 };
        w.draw(canvas, panel, context(ambient));
        auto halos = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(halos.size(), 1u);
        EXPECT_EQ(halos[0].color, DrawUtil::drawColor(row.color).withAlpha(row.haloAlpha));
        auto glyphs = canvas.opsOf(RecordingCanvas::Kind::text);
        ASSERT_EQ(glyphs.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            gfx::Color expected = i == 4 ? row.color : theme.primary.withAlpha(0.65);
            EXPECT_EQ(glyphs[i].color, DrawUtil::drawColor(expected)) << i;
            EXPECT_EQ(glyphs[i].font.size, 16);
        }
        // Position 0 sits right of the centre, lowered 2 points under a title.
        double radius = 0.32 * 200;
        // The shorter side, 200, sets the radius of 64. The glyph's origin is then x = 150 + 64 -
        // 7 = 207 and y = 100 - 2 - 8 = 90, with y growing upwards.
        EXPECT_NEAR(glyphs[0].point.x, 150 + radius - 7, 1e-9);
        EXPECT_NEAR(glyphs[0].point.y, 100 - 2 - 8, 1e-9);
        auto titles = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].text, "CIPHER RING");
    }
}
