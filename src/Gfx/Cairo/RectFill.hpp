#pragma once

#include "Gfx/Cairo/PixelClip.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Geometry.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;

namespace gfx {

// Fills boxes with their sides along the pixel axes, one (a plain rect) or
// several apart (a chip's pins), with Cairo's own bytes at a fraction of
// its cost: each edge in the 256ths of a pixel Cairo rounds it to, each
// pixel's coverage the share of it the boxes hold, summed as Cairo's
// rectangular scan converter sums it; an opaque colour laid as Cairo's span
// fill lays it (`MaskBlend::lerp`), any other through pixman's OVER. A clip
// of whole-pixel boxes cuts them as Cairo does, to the same bytes; one box
// whose edges cut pixels cuts them to their exact intersection with it,
// where Cairo lays them through a mask of the clip: the pixels the clip's
// edge crosses differ from Cairo's by a few levels.
class RectFill {
public:
    RectFill();
    // Fills `path` and returns true when it is one to `maxBoxes` closed
    // boxes of four straight sides along the axes, no two overlapping,
    // under a transform without rotation or shear, in a colour Cairo can
    // use, on a 32-bit image drawn with the over operator, and under no
    // clip or one of one box (`clipBox`, the canvas's clip when it is one
    // box) that `PixelClip` reads.
    bool tryFill(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox);
    // The same for the rect Cairo's `cairo_rectangle` outlines: its far
    // sides the near ones plus its size, each rounded apart, as Cairo
    // builds them.
    bool tryFillRect(cairo_t* cr, const Rect& r, Color color, bool clipped, const Rect* clipBox);

    static constexpr std::size_t maxBoxes = 64;

private:
    // A box's edges in 256ths of a device pixel.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // Whether `cr` draws where this route may, with `color` as its pixel.
    bool fillable(cairo_t* cr, Color color);
    // Adds the box between device points (x0, y0) and (x1, y1), already
    // in 256ths; false when it lies too far out.
    bool add(double x0, double y0, double x1, double y1);
    // Cuts the boxes by the clip and lays them down.
    bool layDown(cairo_t* cr, bool clipped, const Rect* clipBox);
    // Lays one box, row by row.
    void layBox(unsigned char* pixels, int pixelStride, const Box& b);
    // Lays columns [from, to) of image row `row` at the coverage Cairo
    // gives the sum `value` of the boxes' shares there.
    void layRun(std::uint32_t* row, int from, int to, int value);

    std::uint32_t m_source = 0;
    bool m_opaque = false;
    std::vector<Box> m_boxes;
    std::vector<Box> m_cut; // the boxes cut by the clip
    // A box's side in a row: the share it adds to its column, and to those
    // right of it, in 256ths squared, as Cairo's scan converter keeps them.
    struct Edge {
        int column = 0, covered = 0, uncovered = 0;
    };
    std::vector<Edge> m_edges;
    std::vector<std::uint8_t> m_mask;
    PixelClip m_clip;
};

} // namespace gfx
