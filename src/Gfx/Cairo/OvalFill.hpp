#pragma once

#include "Gfx/Color.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

// Small filled circles and ellipses (vias, pulses, blips, LEDs, hubs) are
// most of the wall's fills, and for each one Cairo builds a path, tessellates
// it, scan-converts it and composites a mask: several microseconds for a few
// dozen pixels. Here a pixel's coverage comes from its distance to the oval's
// edge, with the one-pixel ramp the thin strokes use, and is laid over the
// image only over the columns each row inks.
class OvalFill {
public:
    // A whole oval in the path's own coordinates.
    struct Oval {
        double cx = 0, cy = 0, rx = 0, ry = 0;
    };

    // Fills `path` and returns true when it is one whole oval (`Path::oval`,
    // or one full-turn arc) under a transform without rotation or shear,
    // whose device radii lie between `minRadius` and `maxRadius`, in a
    // colour Cairo can use. On other targets than 32-bit images, or under a
    // clip (`clipped`) that does not keep to whole pixels, the coverage goes
    // through Cairo as a mask, which respects the clip.
    bool tryFill(cairo_t* cr, const Path& path, Color color, bool clipped);

    // The oval `path` outlines, when it is exactly one.
    static bool ovalOf(const Path& path, Oval& out);

    // Below a pixel the ramp over-inks a dot; above the top Cairo's spans
    // cost less than a coverage byte per pixel.
    static constexpr double minRadius = 1;
    static constexpr double maxRadius = 40;

private:
    // Whether the clip in force is a set of whole-pixel boxes, which it
    // leaves in `m_clip`.
    bool clipOnPixels(cairo_t* cr);
    // The coverage of row `py` (device pixels) over [from, to) of the box
    // starting at column `left`, written into `row` from its index 0.
    void coverRow(std::uint8_t* row, int left, int py, int& from, int& to) const;

    // The oval being drawn, in device pixels.
    double m_cx = 0, m_cy = 0, m_rx = 0, m_ry = 0;
    bool m_round = true; // a circle: exact distance and spans
    double m_shift = 0; // moves the ramp inward so the ink's area matches the oval's
    int m_boxLeft = 0, m_boxRight = 0;
    // Coverage of the rows being laid down; all zero between fills.
    std::vector<std::uint8_t> m_mask;
    std::vector<int> m_clip; // device pixel boxes: left, top, width, height
};

} // namespace gfx
