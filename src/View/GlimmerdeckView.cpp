/*
 * Connects a clock and a view size to the animation engine. animateOneFrame() filters calls by
 * time and cleans up the step, then stepFrame() brings the engine's layout up to date before
 * ticking it and asking for a redraw. setBounds() on the view stores the size, which reaches the
 * engine at the next start or step.
 */
#include "View/GlimmerdeckView.hpp"

#include <chrono>

namespace glimmer {

double SteadyClock::now()
{
    using namespace std::chrono;
    // duration<double> counts seconds; the epoch is arbitrary, so just differences between
    // readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GlimmerdeckView::GlimmerdeckView(const gfx::Rect& frame, bool isPreview, Clock& clock, RandomSource& random,
    SettingsStore& settings, EngineObserver* observer, const AnimationEngine::Overrides& overrides)
    : m_engine(std::make_unique<AnimationEngine>(isPreview, random, settings, observer, overrides))
    , m_clock(clock)
    , m_bounds { 0, 0, frame.width, frame.height }
{
}

void GlimmerdeckView::startAnimation()
{
    m_isAnimating = true;
    // Restarts the measurement so that time spent stopped is not counted in the next step.
    m_lastTick = m_clock.now();
    if (m_bounds != m_engine->bounds()) {
        m_engine->setBounds(m_bounds);
        m_engine->regenerateLayout();
    }
}

// The frame methods do not read this flag, so pausing is up to whoever calls them.
void GlimmerdeckView::stopAnimation() { m_isAnimating = false; }

void GlimmerdeckView::animateOneFrame()
{
    double now = m_clock.now();
    // The gate is 0.45 / 30 = 0.015 s. A rejected call leaves m_lastTick alone, so its time goes
    // into the next accepted step.
    if (now - m_lastFrameStamp < 0.45 * animationTimeInterval)
        return;
    m_lastFrameStamp = now;

    double delta = now - m_lastTick;
    m_lastTick = now;
    // The first frame after a stall advances one nominal frame, so a sleeping
    // laptop does not fast-forward the wall and a clock stepping back never
    // runs it backwards.
    if (delta <= 0 || delta > 0.5)
        delta = animationTimeInterval;
    stepFrame(delta);
}

void GlimmerdeckView::stepFrame(double delta)
{
    // A collapsed view, at most one unit wide or high, keeps the previous layout.
    if (m_bounds.width > 1 && m_bounds.height > 1 && m_bounds != m_engine->bounds()) {
        m_engine->setBounds(m_bounds);
        m_engine->regenerateLayout();
    }
    m_engine->tick(delta);
    m_needsDisplay = true;
}

void GlimmerdeckView::draw(gfx::Canvas& canvas) { m_engine->draw(canvas, m_bounds); }

} // namespace glimmer
