#pragma once

#include "Gfx/Path.hpp"

typedef struct _cairo cairo_t;

namespace gfx {

// An outline that keeps near the edges of a large box (a panel's frame, the
// alert border round the screen) leaves the box's middle empty, yet Cairo's
// rasteriser walks every row of the box for it. Stroked once under each of
// four clips on whole device pixels that tile the ring the ink can reach,
// every pixel still takes all its ink in one pass and the middle is skipped:
// the pixels are those of one plain stroke.
class FrameStroke {
public:
    // Four device-pixel rects, left, top, width, height.
    using Clips = double[4][4];
    // The clips to stroke `path` under, one stroke each, when it qualifies:
    // a transform without rotation, no clip in force (`clipped` false), and
    // every segment within a narrow band along one edge of a box much larger
    // than the bands.
    static bool plan(cairo_t* cr, const Path& path, bool clipped, Clips& out);
};

} // namespace gfx
