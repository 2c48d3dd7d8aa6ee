#pragma once

#include "Gfx/Cairo/ImageSurface.hpp"

namespace gfx {

// The least any frame can cost: every pixel cleared once and copied once,
// as a frame is painted and then handed to the screen. Frame times are
// judged against it, measured in the same run on the same machine.
class FrameFloor {
public:
    FrameFloor(int width, int height);

    bool ok() const { return m_frame.ok() && m_screen.ok(); }
    // One clear and one copy; returns the milliseconds they took.
    double measureOnce();

private:
    ImageSurface m_frame;
    ImageSurface m_screen;
    int m_round = 0;
};

} // namespace gfx
