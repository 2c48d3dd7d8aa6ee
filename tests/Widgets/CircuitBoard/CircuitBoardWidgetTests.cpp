/*
 * Drives a circuit board widget through updates with chosen scenario beats and checks its state
 * and, in the drawing tests, the operations it records on a canvas. update() grows a board on
 * first use and replaces it after enough uninvolved time; during a story it sets targets for zoom,
 * pan and load and eases towards them. Tests set a known seed, pulses or load to get a fixed
 * start, then step time by hand. Entering the rising beat is what picks a faulted part, so a test
 * that needs one runs rising before peak.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Text/FakeTelemetry.hpp"
#include "Widgets/CircuitBoard/CircuitBoardWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using namespace glimmer;
using gfx::RecordingCanvas;
using Pulse = CircuitBoardWidget::Pulse;

namespace {

// random must stay declared before w, and contexts before theme, because members are built in
// declaration order and the later ones are initialised from the earlier.
struct CircuitBoardWidgetTest : ::testing::Test {
    RandomSource random { 11 };
    CircuitBoardWidget w { random };
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "BUS FAULT" };
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;
    const ScenarioEffects& story(
        ScenarioBeat beat, ScenarioCategory category = ScenarioCategory::alert, bool involvesBoard = true)
    {
        ScenarioEffects e = testing_support::storyEffects(category, beat,
            testing_support::involving({ WidgetKind::waveform }, WidgetKind::circuitBoard, involvesBoard));
        e.repairAmount = 0.5;
        return contexts.keep(e);
    }
    RenderContext context(const ScenarioEffects& e, double time = 0, UrgencyLevel u = UrgencyLevel::nominal) const
    {
        return contexts.context(e, { .urgency = u, .time = time, .showPanelChrome = true });
    }
    // Each step passes time 0, so only dt moves the widget on. The 1e-9 slack keeps the rounding
    // of summed steps from adding one too many: 0.1 s at 1/30 s is three steps.
    void run(const ScenarioEffects& e, double seconds, double dt = 1.0 / 30)
    {
        for (double t = 0; t < seconds - 1e-9; t += dt)
            w.update(dt, context(e));
    }
    int faultedCount() const
    {
        return static_cast<int>(std::count_if(w.components().begin(), w.components().end(),
            [](const CircuitBoardWidget::Component& c) { return c.fault; }));
    }
};

// Positions and labels are compared part by part, traces and vias by count alone. Fault flags are
// left out, since the widget sets them during a story and a generated board has none.
bool sameComponents(const CircuitBoardWidget& w, const CircuitBoard& b)
{
    if (w.components().size() != b.components.size())
        return false;
    for (std::size_t i = 0; i < b.components.size(); ++i)
        if (w.components()[i].origin != b.components[i].origin || w.components()[i].label != b.components[i].label)
            return false;
    return w.traces().size() == b.traces.size() && w.vias().size() == b.vias.size();
}

CircuitBoard generated(std::uint64_t seed)
{
    CircuitBoard b;
    b.generate(seed);
    return b;
}

} // namespace

TEST_F(CircuitBoardWidgetTest, StartsEmptyAndTheFirstUpdateGrowsABoardFromANonzeroSeed)
{
    EXPECT_FALSE(w.seeded());
    EXPECT_TRUE(w.components().empty());
    EXPECT_EQ(w.zoom(), 1.0);
    EXPECT_EQ(w.pan(), (gfx::Point { 0.5, 0.5 }));
    EXPECT_EQ(w.loadLevel(), 0.35);
    // A delta of 0 is enough to seed the board and fill up the pulses. Their number is load * 14 +
    // 4 cut to an integer, so a load of 0.35 gives 8.9 and therefore 8.
    w.update(0, context(ambient));
    EXPECT_TRUE(w.seeded());
    EXPECT_NE(w.boardSeed(), 0u);
    EXPECT_TRUE(sameComponents(w, generated(w.boardSeed())));
    // A zero delta changes no pulse but tops them up to the load's count.
    EXPECT_EQ(w.pulses().size(), static_cast<std::size_t>(std::trunc(w.loadLevel() * 14 + 4)));
}

// Steps of 0.5 s add up without rounding, so the timer can land on exactly 90, which must not
// trigger yet; the next step does. The first seed is 2^64 - 6, and adding 17 wraps it to 11.
TEST_F(CircuitBoardWidgetTest, RegeneratesAfterNinetyUninvolvedSecondsWithSeedPlusSeventeen)
{
    w.seedBoard(std::numeric_limits<std::uint64_t>::max() - 5);
    const std::uint64_t first = w.boardSeed();
    run(ambient, 60, 0.5);
    // Involved time does not count towards the next board.
    run(story(ScenarioBeat::peak), 100, 0.5);
    // ...nor does a story that leaves the board out.
    EXPECT_EQ(w.boardSeed(), first);
    run(ambient, 30, 0.5);
    EXPECT_EQ(w.boardSeed(), first) << "exactly 90 s is not past the interval";
    EXPECT_DOUBLE_EQ(w.regenTimer(), 90);
    w.update(0.5, context(ambient));
    EXPECT_EQ(w.boardSeed(), 11u) << "the seed wraps past 2^64";
    EXPECT_EQ(w.regenTimer(), 0);
    EXPECT_TRUE(sameComponents(w, generated(11)));
    // A story that leaves the board out counts like idle time: 90.5 s of it pass the interval once
    // and give 11 + 17 = 28.
    run(story(ScenarioBeat::peak, ScenarioCategory::alert, false), 90.5, 0.5);
    EXPECT_EQ(w.boardSeed(), 28u);
}

TEST_F(CircuitBoardWidgetTest, AStoryZoomsOntoOneFaultedChipAndLetsGoAfterwards)
{
    w.seedBoard(7);
    CircuitBoard b = generated(7);
    auto faultable = b.faultableIndices();
    ASSERT_FALSE(faultable.empty());

    w.update(1.0 / 30, context(story(ScenarioBeat::rising)));
    int fault = w.faultIndex();
    EXPECT_TRUE(std::count(faultable.begin(), faultable.end(), fault));
    EXPECT_EQ(w.lastBeat(), ScenarioBeat::rising);
    EXPECT_EQ(w.targetZoom(), 1.55);
    // The reference points into the current board and is read again after the loop. It stays good
    // because involved time does not advance the regeneration timer, so the parts are not replaced
    // meanwhile.
    const auto& target = w.components()[static_cast<std::size_t>(fault)];
    EXPECT_EQ(w.targetPan(), CircuitBoard::centre(target));
    EXPECT_EQ(w.overlayTL().rfind("PROBE ", 0), 0u);
    EXPECT_EQ(w.overlayTL().size(), 9u);
    EXPECT_EQ(w.overlayTR(), "SCAN " + target.label);
    EXPECT_EQ(w.overlayBL(), "Z=1.0x");

    struct Beat {
        ScenarioBeat beat;
        ScenarioCategory category;
        double zoom;
        std::string tl, br;
    } beats[] = {
        { ScenarioBeat::peak, ScenarioCategory::power, 2.35, "FAULT OPEN", "OVERCURRENT" },
        { ScenarioBeat::peak, ScenarioCategory::comms, 2.35, "FAULT OPEN", "SIGNAL ERR" },
        { ScenarioBeat::resolution, ScenarioCategory::power, 1.85, "", "TRACE REFLOW" },
        { ScenarioBeat::clear, ScenarioCategory::power, 1.2, "BOARD OK", "NOMINAL" },
    };
    for (const auto& k : beats) {
        run(story(k.beat, k.category), 3);
        EXPECT_EQ(w.faultIndex(), fault) << "only entering rising picks a fault";
        EXPECT_EQ(faultedCount(), 1);
        EXPECT_TRUE(w.components()[static_cast<std::size_t>(fault)].fault);
        EXPECT_EQ(w.targetZoom(), k.zoom);
        // Resolution has no fixed text in the table because its text ends in one of several
        // telemetry codes; its form is checked after the loop.
        if (!k.tl.empty()) {
            EXPECT_EQ(w.overlayTL(), k.tl);
        }
        EXPECT_EQ(w.overlayBR(), k.br);
    }
    EXPECT_EQ(w.overlayTR(), target.label);
    EXPECT_EQ(w.overlayBL().rfind("LOAD ", 0), 0u);
    // The zoom and pan ease towards their targets.
    EXPECT_NEAR(w.zoom(), 1.2, 0.05);
    EXPECT_NEAR(w.pan().x, w.targetPan().x, 0.02);

    run(story(ScenarioBeat::resolution), 0.5);
    auto codes = FakeTelemetry::codes();
    ASSERT_EQ(w.overlayTL().rfind("PATCH ", 0), 0u);
    EXPECT_NE(std::find(codes.begin(), codes.end(), w.overlayTL().substr(6)), codes.end()) << w.overlayTL();
    EXPECT_EQ(w.overlayTR(), "REPAIR 50%");
    EXPECT_EQ(w.overlayBL(), "VIA OK");

    // One update without a story drops the fault, the texts and the targets at once, while the
    // zoom itself eases back and needs the seconds that follow to reach 1.0.
    w.update(1.0 / 30, context(ambient));
    EXPECT_EQ(faultedCount(), 0);
    EXPECT_EQ(w.lastBeat(), std::nullopt);
    EXPECT_EQ(w.targetZoom(), 1.0);
    EXPECT_EQ(w.targetPan(), (gfx::Point { 0.5, 0.5 }));
    EXPECT_TRUE(w.overlayTL().empty() && w.overlayTR().empty() && w.overlayBL().empty() && w.overlayBR().empty());
    run(ambient, 10);
    EXPECT_NEAR(w.zoom(), 1.0, 1e-6);
}

// A fault is picked on entering rising, not while it lasts, so the peak in between is what makes
// the next round pick again.
TEST_F(CircuitBoardWidgetTest, EachRisingBeatPicksAFreshFaultAmongTheChips)
{
    w.seedBoard(3);
    auto faultable = generated(3).faultableIndices();
    ASSERT_GT(faultable.size(), 2u);
    std::set<int> picked;
    for (int i = 0; i < 40; ++i) {
        w.update(0.1, context(story(ScenarioBeat::rising)));
        picked.insert(w.faultIndex());
        w.update(0.1, context(story(ScenarioBeat::peak)));
    }
    EXPECT_GT(picked.size(), 2u);
    for (int k : picked)
        EXPECT_TRUE(std::count(faultable.begin(), faultable.end(), k)) << k;
}

TEST_F(CircuitBoardWidgetTest, LoadFollowsTheBeatAndThePulseCountFollowsTheLoad)
{
    w.seedBoard(5);
    struct Case {
        ScenarioBeat beat;
        double target;
    } cases[] = { { ScenarioBeat::rising, 0.55 }, { ScenarioBeat::peak, 0.95 },
        { ScenarioBeat::resolution, 0.4 + 0.3 * 0.5 } };
    // 300 frames are 10 s, enough to settle within 0.001. The pulse count is checked on each
    // frame, so it has to follow the load while that is still moving; at the peak's 0.95 it
    // reaches 17.3, cut to 17.
    for (const auto& k : cases) {
        for (int f = 0; f < 300; ++f) {
            w.update(1.0 / 30, context(story(k.beat)));
            ASSERT_EQ(w.pulses().size(), static_cast<std::size_t>(std::trunc(w.loadLevel() * 14 + 4)));
        }
        EXPECT_NEAR(w.loadLevel(), k.target, 1e-3);
    }
    // Idle, the load wanders between 0.28 and 0.48, and surplus pulses go from the end.
    std::vector<Pulse> before(w.pulses().begin(), w.pulses().end());
    // 0.3 * 14 + 4 is 8.2, so the 11 pulses left from the resolution load of 0.55 shrink to 8. The
    // copy taken above shows that the first eight stayed.
    w.setLoadLevel(0.3);
    w.update(0, context(ambient, 0));
    ASSERT_EQ(w.pulses().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(w.pulses()[i].traceIndex, before[i].traceIndex);
    for (double t = 0; t < 400; t += 0.37) {
        double idle = CircuitBoardWidget::idleLevel(t);
        ASSERT_GE(idle, 0.28);
        ASSERT_LE(idle, 0.48);
    }
}

TEST_F(CircuitBoardWidgetTest, APulsePastTheEndRestartsAtZeroAndIsHotOnlyAtThePeak)
{
    w.seedBoard(9);
    for (auto [beat, canBeHot] : { std::pair { std::optional<ScenarioBeat> {}, false },
             std::pair { std::optional<ScenarioBeat> { ScenarioBeat::resolution }, false },
             std::pair { std::optional<ScenarioBeat> { ScenarioBeat::peak }, true } }) {
        int hot = 0;
        for (int i = 0; i < 64; ++i) {
            w.setLoadLevel(0.4);
            // Nine pulses match a load of 0.4, as 0.4 * 14 + 4 is 9.6. Each goes in hot and steps
            // past 1, so the restart has to put it at 0 without carrying the excess over, and has
            // to decide the flag anew.
            w.setPulses(std::vector<Pulse>(9, Pulse { 0, 0.9999, 0.4, true }));
            ScenarioEffects e = beat ? story(*beat) : ambient;
            w.update(0.1, context(e));
            // A peak lifts the load above 0.6, where new pulses may come in hot too.
            for (std::size_t p = 0; p < std::min<std::size_t>(w.pulses().size(), 9); ++p) {
                ASSERT_EQ(w.pulses()[p].t, 0);
                hot += w.pulses()[p].hot;
            }
        }
        if (canBeHot)
            EXPECT_GT(hot, 0);
        else
            EXPECT_EQ(hot, 0);
    }
}

// The L has legs of 3 and 1, so t counts along a length of 4: 0.875 is 3.5, half a unit up the
// second leg at (3, 0.5). Values outside 0..1 stop at the ends. Three equal points have length 0
// and must give that point, with no division by the length. One point returns itself and an empty
// list returns no point.
TEST(CircuitBoardPointOnTrace, WalksThePolylineByLength)
{
    const std::vector<gfx::Point> l { { 0, 0 }, { 3, 0 }, { 3, 1 } };
    const std::vector<gfx::Point> same { { 2, 2 }, { 2, 2 }, { 2, 2 } };
    struct Case {
        const std::vector<gfx::Point>* points;
        double t;
        gfx::Point expected;
    } cases[] = {
        { &l, -0.5, { 0, 0 } },
        { &l, 0, { 0, 0 } },
        { &l, 0.5, { 2, 0 } },
        { &l, 0.75, { 3, 0 } },
        { &l, 0.875, { 3, 0.5 } },
        { &l, 1, { 3, 1 } },
        { &l, 7, { 3, 1 } },
        { &same, 0.5, { 2, 2 } },
    };
    for (const auto& k : cases) {
        auto p = CircuitBoardWidget::pointOnTrace(*k.points, k.t);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, k.expected.x, 1e-12) << k.t;
        EXPECT_NEAR(p->y, k.expected.y, 1e-12) << k.t;
    }
    const std::vector<gfx::Point> one { { 4, 5 } };
    EXPECT_EQ(CircuitBoardWidget::pointOnTrace(one, 0.3), (gfx::Point { 4, 5 }));
    EXPECT_FALSE(CircuitBoardWidget::pointOnTrace({}, 0.3));
}

TEST_F(CircuitBoardWidgetTest, DrawsIntoTheInsetPlotUnderTheZoom)
{
    w.seedBoard(4);
    w.update(0, context(ambient));
    const gfx::Rect panel { 100, 50, 400, 300 };
    for (bool title : { false, true }) {
        RecordingCanvas canvas;
        RenderContext c = context(ambient);
        c.showTitle = title;
        w.draw(canvas, panel, c);
        auto clips = canvas.opsOf(RecordingCanvas::Kind::clipRect);
        ASSERT_EQ(clips.size(), 1u);
        // The title raises the vertical inset from 8 to 20 at both ends, so the clip is 260 high
        // with it and 284 without; the horizontal inset stays 8.
        double v = title ? 20 : 8;
        EXPECT_EQ(clips[0].rect, (gfx::Rect { 108, 50 + v, 384, 300 - 2 * v }));
        auto texts = canvas.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "CIRCUIT BOARD"), title ? 1 : 0);
        EXPECT_EQ(texts.back(), "LOAD " + std::to_string(static_cast<int>(w.loadLevel() * 100)) + "%");
        EXPECT_EQ(canvas.depth(), 0);
    }

    // At the peak everything on the board is magnified about the faulted part.
    run(story(ScenarioBeat::rising), 0.1);
    run(story(ScenarioBeat::peak), 20);
    RecordingCanvas canvas;
    w.draw(canvas, panel, context(story(ScenarioBeat::peak), 0, UrgencyLevel::critical));
    // The first rail, the board's first stroke.
    const auto& ops = canvas.ops();
    auto rail = std::find_if(ops.begin(), ops.end(),
        [](const RecordingCanvas::Op& op) { return op.kind == RecordingCanvas::Kind::stroke && op.lineWidth == 2.4; });
    ASSERT_NE(rail, ops.end());
    EXPECT_EQ(rail->color, theme.warning.withAlpha(0.75));
    const auto& m = rail->transform;
    EXPECT_NEAR(m.a, w.zoom(), 1e-12);
    EXPECT_NEAR(w.zoom(), 2.35, 1e-3);
    const gfx::Rect plot { 108, 70, 384, 260 };
    // Keeping the pan point fixed means that tx is cx * (1 - zoom). With pan.x at 0.5, cx is 108 +
    // 192 = 300, and a zoom of 2.35 gives tx = -405, as 705 - 405 is 300 again.
    double cx = plot.x + plot.width * w.pan().x, cy = plot.y + plot.height * w.pan().y;
    EXPECT_NEAR(m.a * cx + m.tx, cx, 1e-9) << "the pan point stays in place";
    EXPECT_NEAR(m.d * cy + m.ty, cy, 1e-9);
    auto texts = canvas.texts();
    EXPECT_EQ(texts[0], "PCB DIAG — BUS FAULT");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "FAULT OPEN"), texts.end());
    auto right = canvas.opsOf(RecordingCanvas::Kind::textInRect);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right.back().text, "SIGNAL ERR");
    EXPECT_EQ(right.back().color, theme.danger);
    EXPECT_EQ(right.back().align, gfx::TextAlign::right);
}

// A pulse on an existing trace adds two fills. An index one past the end or below 0 must add none
// instead of reading outside the trace list. Counting against a draw without pulses cancels out
// the fills of the board itself.
TEST_F(CircuitBoardWidgetTest, APulseOnAMissingTraceIsNotDrawn)
{
    w.seedBoard(4);
    auto count = [&](const std::vector<Pulse>& pulses) {
        w.setPulses(pulses);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 300, 200 }, context(ambient));
        return canvas.opsOf(RecordingCanvas::Kind::fill).size();
    };
    std::size_t none = count({});
    EXPECT_EQ(count({ Pulse { 0, 0.5, 0.2, false } }), none + 2);
    EXPECT_EQ(
        count({ Pulse { static_cast<int>(w.traces().size()), 0.5, 0.2, false }, Pulse { -1, 0.5, 0.2, false } }), none);
}
