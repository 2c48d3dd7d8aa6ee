/*
 * Drives the view with a hand-moved clock and checks how wall time becomes engine time, when
 * bounds reach the engine, and what is drawn first. Tests start the animation, advance the clock,
 * step one frame and read the engine's state.
 */
#include "Common/RandomSource.hpp"
#include "Engine/SettingsStore.hpp"
#include "Support/RecordingCanvas.hpp"
#include "View/GlimmerdeckView.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

namespace {
struct ViewFixture : ::testing::Test {
    ManualClock clock { 500 };
    RandomSource random { 11 };
    MemorySettingsStore settings;
    // Declared last because it is built from the clock, random source and settings above.
    GlimmerdeckView view { gfx::Rect { 0, 0, 640, 360 }, false, clock, random, settings };
    double time() { return view.engine().time(); }
};
constexpr double frame = 1.0 / 30.0;
}

TEST_F(ViewFixture, GateLetsOneCallThroughPerFrame)
{
    view.startAnimation();
    clock.advance(frame);
    view.animateOneFrame();
    EXPECT_NEAR(time(), frame, 1e-12);
    clock.advance(0.005); // the timer firing 5 ms after the host's call
    view.animateOneFrame();
    EXPECT_NEAR(time(), frame, 1e-12);
    // Completes the second frame, counted from the last accepted call and not from the one
    // refused.
    clock.advance(frame - 0.005);
    view.animateOneFrame();
    EXPECT_NEAR(time(), 2 * frame, 1e-9);
}

TEST_F(ViewFixture, DeltaRules)
{
    view.startAnimation();
    clock.advance(0.1); // measured from startAnimation
    view.animateOneFrame();
    EXPECT_NEAR(time(), 0.1, 1e-9);

    // The two seconds are replaced by 1/30 s, so engine time goes from 0.1 to about 0.133.
    clock.advance(2.0); // a stall advances one nominal frame
    view.animateOneFrame();
    EXPECT_NEAR(time(), 0.1 + frame, 1e-9);

    // A clock that reads earlier than the start never runs the wall backwards.
    clock.advance(1);
    // Starting again resets the reference time, so the second that just passed is not counted. The
    // negative step that follows also becomes one nominal frame.
    view.startAnimation();
    clock.advance(-0.5);
    view.animateOneFrame();
    EXPECT_NEAR(time(), 0.1 + 2 * frame, 1e-9);
}

TEST_F(ViewFixture, BoundsRule)
{
    view.setBounds({ 0, 0, 1, 1 });
    clock.advance(1);
    view.animateOneFrame(); // too small: no layout from the frame step
    EXPECT_EQ(view.engine().bounds(), gfx::Rect {});

    view.startAnimation(); // start compares bounds without the size test
    EXPECT_EQ(view.engine().bounds(), (gfx::Rect { 0, 0, 1, 1 }));

    view.setBounds({ 0, 0, 800, 600 });
    clock.advance(1);
    view.animateOneFrame();
    EXPECT_EQ(view.engine().bounds(), (gfx::Rect { 0, 0, 800, 600 }));
    EXPECT_TRUE(view.needsDisplay());
}

TEST_F(ViewFixture, StartAndStopDriveTheAnimation)
{
    EXPECT_FALSE(view.isAnimating());
    view.startAnimation();
    EXPECT_TRUE(view.isAnimating());
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(ViewFixture, DrawPaintsTheWholeView)
{
    view.startAnimation();
    gfx::RecordingCanvas canvas;
    view.draw(canvas);
    ASSERT_FALSE(canvas.ops().empty());
    EXPECT_EQ(canvas.ops()[0].kind, gfx::RecordingCanvas::Kind::fillRect);
    // The first operation must cover the full bounds, so nothing drawn earlier shows through.
    EXPECT_EQ(canvas.ops()[0].rect, (gfx::Rect { 0, 0, 640, 360 }));
}
