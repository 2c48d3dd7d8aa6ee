#pragma once

#include "Gfx/Cairo/PixelClip.hpp"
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
    // that `PixelClip` cannot read, the coverage goes through Cairo as a
    // mask, which respects the clip.
    // A clip that is one box of device pixels (`clipBox`) holding every
    // pixel the stroke may ink counts as none.
    bool tryStroke(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox = nullptr);
    // Off, every pixel takes the general route, one at a time: the fast
    // routes are held to it byte for byte.
    void setFastPaths(bool on) { m_fastPaths = on; }

private:
    // Coverage of one piece over the rows [bandTop, bandBottom) of the
    // band, whose pixel (0, 0) is the box's top-left at (left, top).
    void coverLine(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom);
    void coverArc(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom);
    // The bits of `m_rowBlocks` for columns [from, to), and marking them on
    // a row or on rows [firstRow, lastRow).
    std::uint64_t blocks(int from, int to) const;
    void mark(int row, int from, int to);
    void markRows(int firstRow, int lastRow, int from, int to);

    bool m_fastPaths = true;
    StrokePieces m_pieces;
    double m_reach = 0, m_peak = 0; // device pixels; coverage at most `m_peak`
    int m_stride = 0; // bytes of one mask row
    int m_blockShift = 6; // columns of one block of `m_rowBlocks`: 1 << shift
    // Coverage of one band of rows, and per row a bit for each block of
    // columns that took ink. Both are all zero between strokes.
    std::vector<std::uint8_t> m_mask;
    std::vector<std::uint64_t> m_rowBlocks;
    std::vector<std::uint8_t> m_pattern; // a row of a vertical segment
    PixelClip m_clip;
};

} // namespace gfx
