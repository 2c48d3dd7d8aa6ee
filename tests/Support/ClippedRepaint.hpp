#pragma once

#include "Gfx/Path.hpp"

#include <span>

namespace testing_support {

// What a partial repaint left against a whole one.
struct ClipCounts {
    int differing = 0; // pixels surely inside the clip that differ
    int leaking = 0; // pixels surely outside it that changed at all
};

// Fills `fills` in turn, in a few colours, on a `side`-point canvas at
// `scale` pixels a point over a striped background, once whole and once
// clipped to two boxes of points whose edges are whole pixels at some
// scales and not at others.
ClipCounts clippedRepaint(std::span<const gfx::Path> fills, int side, double scale);

} // namespace testing_support
