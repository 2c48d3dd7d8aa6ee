#pragma once

#include "Gfx/Cairo/PixelClip.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace gfx {

// The small slanted and curved fills that are no box or oval (a hex core, a
// gauge's pie, a rotated chip, a sweep's wedge) cost Cairo some 20 cycles a
// pixel: a path built call by call, tessellated and scan-converted on a grid
// of samples. Here the path is flattened in device space and each pixel
// takes the exact area of it the shape holds, summed edge by edge along the
// row, then laid over the image with the arithmetic a Cairo mask uses.
// Straight-sided boxes stay with Cairo, whose own route for them costs less.
class PolygonFill {
public:
    PolygonFill();

    // Fills `path` by the non-zero rule, as Cairo does, and returns true when
    // it has a slanted or curved side, its device box holds no more than
    // `maxPixels`, and `color` is one Cairo blends as its pixel key. On other
    // targets than 32-bit images, or under a clip (`clipped`) that
    // `PixelClip` cannot read, the coverage goes through Cairo as a mask, which
    // respects the clip; a clip of one box (`clipBox`) holding all the shape
    // may ink counts as none.
    bool tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox = nullptr);

    // Where `coverInto` wrote a shape's coverage: device pixel (left, top)
    // is its byte 0, its rows `stride` bytes apart.
    struct Coverage {
        int left = 0, top = 0, width = 0, height = 0, stride = 0;
    };
    // The coverage `tryFill` lays down for `devicePath`, a path already in
    // device pixels and of any sides, written into `mask` as an A8 image;
    // false, with nothing written, for a shape past `maxPixels` or an image
    // past `capacity` bytes.
    bool coverInto(const Path& devicePath, std::uint8_t* mask, std::size_t capacity, Coverage& out);

    // Past this Cairo's spans cost less for a box with long straight sides
    // (`FillBench`: a rounded box 128 by 64 pixels takes about as long
    // either way), though a slanted shape still gains.
    static constexpr double maxPixels = 160 * 160;
    // How far a flattened curve may stray from the true one, in pixels: what
    // Cairo flattens to.
    static constexpr double tolerance = 0.1;

private:
    struct Point2 {
        double x, y;
    };
    // Flattens `path` under `m` into closed outlines; false for what this
    // route does not take.
    bool flatten(const Path& path, const cairo_matrix_t& m);
    // Flattens `path` and finds its device box; false for a shape this
    // route does not take (one of straight sides alone, unless `anySides`).
    bool bound(const Path& path, const cairo_matrix_t& m, bool anySides);
    // Adds every edge of the bound shape to the cells.
    void accumulateAll();
    void lineTo(Point2 p);
    void curveTo(Point2 from, Point2 c1, Point2 c2, Point2 to);
    // Ends the outline being built, closing it back to its start.
    void endOutline();
    // Adds the signed area one edge gives each cell it crosses.
    void accumulate(Point2 a, Point2 b);
    // Where a row inks, and a stretch of it at full coverage.
    struct Span {
        int from, to, solidFrom, solidTo;
    };
    // Sums row `y` of the cells into coverage bytes, clearing the cells.
    void coverRow(int y, std::uint8_t* out, Span& span);

    std::vector<Point2> m_points;
    std::vector<std::uint32_t> m_outlineEnds; // one past each outline's last point
    std::size_t m_outlineStart = 0;
    bool m_slanted = false; // an edge that is neither level nor upright
    // Cell areas, one row of the device box (and two spare cells) after
    // another; zero between fills.
    std::vector<float> m_cells;
    std::vector<std::uint8_t> m_mask;
    PixelClip m_clip;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0, m_rowCells = 0;
};

} // namespace gfx
