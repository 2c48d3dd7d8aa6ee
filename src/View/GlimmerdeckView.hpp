#pragma once

#include "Engine/AnimationEngine.hpp"
#include "Gfx/Canvas.hpp"
#include "View/Clock.hpp"

#include <memory>

namespace glimmer {

class RandomSource;
class SettingsStore;

// What the host creates per screen: turns frame calls into engine ticks with
// a measured, sanitised time step, and hands every redraw to the engine.
class GlimmerdeckView {
public:
    static constexpr double animationTimeInterval = 1.0 / 30.0;

    GlimmerdeckView(const gfx::Rect& frame, bool isPreview, Clock& clock, RandomSource& random, SettingsStore& settings,
        EngineObserver* observer = nullptr, const AnimationEngine::Overrides& overrides = {});

    void startAnimation();
    void stopAnimation();
    // Both the host's frame call and the view's own timer arrive here; the
    // gate lets one through per nominal frame.
    void animateOneFrame();
    // One accepted frame with an already sanitised step: the bounds rule,
    // the engine tick and the redraw request. Headless runs call it directly
    // with exactly 1/30 s.
    void stepFrame(double delta);
    // Always paints the whole view, whatever is dirty.
    void draw(gfx::Canvas& canvas);

    void setBounds(const gfx::Rect& b) { m_bounds = b; }
    const gfx::Rect& bounds() const { return m_bounds; }
    bool isAnimating() const { return m_isAnimating; }
    bool needsDisplay() const { return m_needsDisplay; }
    void clearNeedsDisplay() { m_needsDisplay = false; }

    AnimationEngine& engine() { return *m_engine; }

private:
    std::unique_ptr<AnimationEngine> m_engine;
    double m_lastTick = 0; // seconds on the view's clock
    double m_lastFrameStamp = 0; // seconds on the view's clock

    Clock& m_clock;
    gfx::Rect m_bounds;
    bool m_isAnimating = false;
    bool m_needsDisplay = false;
};

} // namespace glimmer
