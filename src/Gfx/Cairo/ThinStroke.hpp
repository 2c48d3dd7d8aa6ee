#pragma once

#include "Gfx/Cairo/StrokePieces.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

// Thin strokes (traces, sweeps, hexagons, outlines) and circular arcs (dials,
// rings) are most of the wall's line work, and Cairo's exact antialiased
// stroker spends its time on them in its scan converter and in one composite
// per row. Here each piece's coverage is computed from the pixel's distance
// to it (a segment, or a circle within the arc's angles), the pieces of one
// path are merged by their largest coverage (so joins and crossings are not
// blended twice), and the result is laid over the image row by row where it
// has ink.
class ThinStroke {
public:
    // Draws `path` and returns true when it qualifies: straight segments,
    // arcs and quarter-circle curves as `StrokePieces` takes them, a
    // transform without rotation or uneven scale and a colour Cairo can
    // use. On other targets than 32-bit images, or under a clip (`clipped`)
    // that does not keep to whole pixels, the coverage goes through Cairo as
    // a mask, which respects the clip.
    bool tryStroke(cairo_t* cr, const Path& path, Color color, bool clipped);
    // Off, every pixel takes the general route, one at a time: the fast
    // routes are held to it byte for byte.
    void setFastPaths(bool on) { m_fastPaths = on; }

private:
    // Coverage of one piece over the rows [bandTop, bandBottom) of the
    // band, whose pixel (0, 0) is the box's top-left at (left, top).
    void coverLine(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom);
    void coverArc(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom);
    // Coverage of a line piece over pixels [from, to) of one row.
    void coverRow(const StrokePieces::Piece& p, std::uint8_t* row, int from, int to, double cy, double ax, double ay,
        double bx, double by, double ux, double uy, double len) const;
    // Whether every pixel of [from, to) on a row `ry` below a line's start
    // keeps clear of its ends, where its distance is plain `across`.
    static bool plainRow(
        const StrokePieces::Piece& p, int from, int to, double ry, double ax, double ux, double uy, double len);
    void coverPixel(const StrokePieces::Piece& p, std::uint8_t* row, int px, double cy, double ax, double ay, double bx,
        double by, double ux, double uy, double len) const;
    void mark(int row, int from, int to);

    bool m_fastPaths = true;
    StrokePieces m_pieces;
    double m_reach = 0, m_peak = 0; // device pixels; coverage at most `m_peak`
    int m_stride = 0; // bytes of one mask row
    int m_blockShift = 6; // columns of one block of `m_rowBlocks`: 1 << shift
    // Coverage of one band of rows, and per row a bit for each block of
    // columns that took ink. Both are all zero between strokes.
    std::vector<std::uint8_t> m_mask;
    std::vector<std::uint64_t> m_rowBlocks;
    std::vector<std::uint8_t> m_pattern; // one row of a vertical segment
    std::vector<int> m_clip; // device pixel boxes: left, top, width, height
};

} // namespace gfx
