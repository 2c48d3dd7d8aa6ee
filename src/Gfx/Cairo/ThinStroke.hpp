#pragma once

#include "Gfx/Color.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

// Thin straight-line strokes (traces, sweeps, outlines of many segments)
// are most of the wall's line work, and Cairo's exact antialiased stroker
// spends milliseconds on a single 300-point trace. Here each segment's
// coverage is computed from the pixel's distance to it, the segments of one
// path are merged by their largest coverage (so joins and crossings are not
// blended twice), and the result is composited once as a mask.
class ThinStroke {
public:
    // Draws `path` and returns true when it qualifies: only straight
    // segments, at least `minSegments` of them, a device line width of at
    // most 4 pixels and a transform without rotation or uneven scale.
    bool tryStroke(cairo_t* cr, const Path& path, Color color, int surfaceWidth, int surfaceHeight);

    static constexpr int minSegments = 8;

private:
    std::vector<double> m_points; // device-space x, y pairs of the segments' ends
    std::vector<std::uint8_t> m_mask;
};

} // namespace gfx
