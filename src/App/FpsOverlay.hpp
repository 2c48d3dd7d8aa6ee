#pragma once

#include "Gfx/Canvas.hpp"

namespace glimmer {

// The frame-rate corner: frames per second and the share of the wall-clock
// time spent working on frames, refreshed once a second so the figures can
// be read and the text is formatted once a second, not per frame.
class FpsOverlay {
public:
    // `start` and `end` are the clock readings around one frame's work.
    void frameDone(double start, double end);
    // Bottom-left corner of `bounds`, in points.
    void draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const;

    bool hasFigures() const { return m_lines[0][0] != '\0'; }

private:
    double m_windowStart = -1; // seconds
    double m_work = 0; // seconds of work in the current window
    int m_frames = 0;
    char m_lines[2][32] {};
};

} // namespace glimmer
