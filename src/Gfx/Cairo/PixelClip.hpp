#pragma once

#include "Gfx/Geometry.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

// The clip in force, read so that a route laying its own coverage can cut
// its ink by it: boxes of whole device pixels, or one box whose edges may
// fall inside pixels (a panel's plot at a fractional place). Such a box
// takes from each pixel's coverage the share of the pixel it holds. Cut
// here and not by Cairo, ink under a clip costs what it does without one,
// and a partial repaint cuts it exactly as a whole one.
class PixelClip {
public:
    PixelClip();
    // Reads the clip in force on `cr`; `box` is the canvas's clip as one
    // box of device pixels, fractions and all, when it is one. False for
    // any other clip, which the route leaves to Cairo.
    bool read(cairo_t* cr, const Rect* box);
    // Whether what was read is one box whose edges cut pixels, and that box
    // in 256ths of a pixel, rounded as Cairo keeps a clip's edges.
    bool cuts() const { return m_cuts; }
    const int* cutEdges() const { return m_edges; }
    // Otherwise, the boxes of whole pixels: left, top, width, height.
    const std::vector<int>& boxes() const { return m_boxes; }
    // Lays columns [from, to) of image row `y` (`pixels` its first pixel)
    // through the clip. `mask` is their coverage, mask[0] column `from`'s;
    // `solid`, they take all of it and `mask` is not read. Coverage it lays
    // it clears, as `MaskBlend::over` does.
    void lay(std::uint32_t* pixels, std::uint8_t* mask, int y, int from, int to, bool solid, std::uint32_t source);

private:
    // The share, in 256ths, of pixel `p` within edges [lo, hi) in 256ths.
    static int share(int lo, int hi, int p);
    // Columns [from, to) of a row `rowShare` of which the box holds, each
    // by its column's share too.
    void layCut(
        std::uint32_t* pixels, std::uint8_t* mask, int rowShare, int from, int to, bool solid, std::uint32_t source);

    std::vector<int> m_boxes; // whole pixels: left, top, width, height
    bool m_cuts = false;
    int m_edges[4] = {}; // left, top, right, bottom of the one box, in 256ths
    std::vector<std::uint8_t> m_scratch; // a solid run's coverage where the box cuts it
};

} // namespace gfx
