/*
 * Gathers frame timings into windows of at least a second and draws the last finished window's
 * figures. frameDone rewrites the text when a window closes; draw only reads it, and shows nothing
 * before that.
 */
#include "App/FpsOverlay.hpp"

#include <cstdio>

namespace glimmer {

void FpsOverlay::frameDone(double start, double end)
{
    if (m_windowStart < 0)
        m_windowStart = start;
    ++m_frames;
    m_work += end - start;
    double elapsed = end - m_windowStart;
    if (elapsed < 1.0)
        return;
    std::snprintf(m_lines[0], sizeof m_lines[0], "FPS: %.1f", m_frames / elapsed);
    std::snprintf(m_lines[1], sizeof m_lines[1], "Load: %.1f%%", 100.0 * m_work / elapsed);
    // The next window starts at this frame's end, so idle time before the next frame counts as
    // elapsed.
    m_windowStart = end;
    m_work = 0;
    m_frames = 0;
}

void FpsOverlay::draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const
{
    if (!hasFigures())
        return;
    const gfx::Font font = gfx::Font::monospaced(12, gfx::FontWeight::bold);
    constexpr double lineHeight = 16;
    constexpr double margin = 8;
    gfx::Rect box { bounds.minX(), bounds.minY(), 130, 2 * lineHeight + 2 * margin };
    canvas.setFillColor(gfx::Color::black(0.6));
    canvas.fillRect(box);
    for (int i = 0; i < 2; ++i) {
        gfx::Point at { box.minX() + margin, box.minY() + margin + (1 - i) * lineHeight };
        canvas.drawText(m_lines[i], at, font, gfx::Color::white());
    }
}

} // namespace glimmer
