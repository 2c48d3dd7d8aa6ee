#pragma once

#include "Gfx/Cairo/PixelClip.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace gfx {

// Small filled circles, ellipses and rounded boxes (vias, pulses, blips,
// LEDs, hubs, chip bodies) are most of the wall's fills, and for each
// one Cairo builds a path, tessellates it, scan-converts it and composites a
// mask: several microseconds for a few hundred pixels. Here a pixel's
// coverage comes from its overlap with the straight sides and its distance
// to the rounded corners, with the one-pixel ramp the thin strokes use, and is
// laid over the image only where each row inks; rows' solid middles are
// blended without a mask.
class BoxFill {
public:
    // An axis-aligned box with elliptical corners of radii (rx, ry) in the
    // path's own coordinates; an oval when the corners meet all round.
    struct Box {
        double cx = 0, cy = 0, halfWidth = 0, halfHeight = 0, rx = 0, ry = 0;
    };

    // Fills `path` and returns true when it is one such box
    // (`Path::roundedRect`, `Path::oval`, or one full-turn arc) under a
    // transform without rotation or shear, whose box holds no more than
    // `maxOvalPixels` or `maxBoxPixels`, whose corners are at least
    // `minRadius`, and in a colour Cairo can use. Plain boxes are
    // `RectFill`'s. On other targets than 32-bit images, or
    // under a clip (`clipped`) that `PixelClip` cannot read, the coverage
    // goes through Cairo as a mask, which respects the clip.
    // A clip that is one box of device pixels (`clipBox`, fractions and
    // all) holding every pixel the shape may ink takes nothing of it, and
    // counts as none.
    bool tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox = nullptr);
    // Fills `path` and returns true when it is two to `maxPieces` such
    // boxes one after another (a ring of dots, a row of pads), no two of
    // which come near enough to ink one pixel: each pixel takes ink from
    // one box at most, so laying them down one by one leaves what filling
    // them together would.
    bool tryFillEach(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox = nullptr);

    BoxFill();

    // Writes the coverage `tryFill` gives the rounded box `cell`, corner
    // radius `radius`, both in user space under `m`, into the A8 `mask`:
    // its byte (0, 0) is device pixel (left, top), it is `width` by
    // `height` and its rows `stride` bytes apart. A pixel keeps the larger
    // of its byte and the box's coverage, so boxes apart go into one mask.
    // False, with nothing written, for a box this route does not take.
    bool coverInto(const cairo_matrix_t& m, const Rect& cell, double radius, std::uint8_t* mask, int stride, int left,
        int top, int width, int height);

    // The box `path` outlines, when it is exactly one.
    bool boxOf(const Path& path, Box& out);

    // Below a pixel the ramp over-inks a round dot. Cairo's fill of a disc
    // costs more at every size up to the largest on the wall. A rounded box
    // is taken up to the size `PolygonFill` takes, which would fill it
    // cell by cell where this lays its middle solid; past that Cairo scans
    // its long straight sides about as fast.
    static constexpr double minRadius = 1;
    static constexpr double maxOvalPixels = 256 * 256;
    static constexpr double maxBoxPixels = 160 * 160;
    static constexpr std::size_t maxPieces = 64;

private:
    // Device pixels [left, right) x [top, bottom) holding all a box may ink.
    struct InkBox {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // The placed box's, unclipped by the surface.
    InkBox inkBox() const;
    struct Piece {
        Box box;
        InkBox ink;
    };
    // Whether `color` and the target allow this route; takes the transform
    // and the source pixel.
    bool fillable(cairo_t* cr, Color color, cairo_matrix_t& m);
    // Takes `box` under `m` as the box to draw, when it is small and round
    // enough.
    bool place(const cairo_matrix_t& m, const Box& box);
    // Draws the placed box.
    bool layDown(cairo_t* cr, Color color, bool clipped, const Rect* clipBox);
    // The coverage of row `py` (device pixels), written into `row` from
    // the box's left column: [from, to) takes ink, [solidFrom, solidTo)
    // within it all of it (those bytes are not written).
    void coverRow(std::uint8_t* row, int py, int& from, int& to, int& solidFrom, int& solidTo) const;
    double coverage(double vx, double vy) const;
    // Lays the row's coverage over [from, to) of the image row `out`,
    // through the clip when clipped.
    void lay(std::uint32_t* out, std::uint8_t* row, int py, int from, int to, bool solid);

    // The box being drawn, in device pixels, about its centre.
    double m_cx = 0, m_cy = 0, m_halfWidth = 0, m_halfHeight = 0, m_rx = 0, m_ry = 0;
    double m_straightX = 0, m_straightY = 0; // half lengths of the straight sides
    bool m_round = true; // circular corners: exact distance and spans
    double m_shift = 0; // moves the corners' ramp inward so the ink's area matches the shape's
    int m_left = 0, m_right = 0;
    bool m_clipped = false;
    std::uint32_t m_source = 0;
    Path m_expected; // the shape `boxOf` compares with, its storage kept
    Path m_piece; // one piece of a path of several, its storage kept
    std::vector<Piece> m_pieces;
    // Coverage of the rows being laid down; all zero between fills.
    std::vector<std::uint8_t> m_mask;
    PixelClip m_clip;
};

} // namespace gfx
