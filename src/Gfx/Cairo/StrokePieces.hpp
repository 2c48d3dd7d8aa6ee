#pragma once

#include "Gfx/Path.hpp"

#include <vector>

namespace gfx {

// A path as the distance-coverage stroker sees it: straight segments and
// circular arcs in device pixels, each knowing which of its ends is an open
// end of its subpath (a butt end, where the ink stops square) and which meets
// its neighbour or has a round cap (where the ink is rounded off by its
// distance to the end point).
class StrokePieces {
public:
    struct Piece {
        bool arc = false;
        bool buttStart = false, buttEnd = false;
        double ax = 0, ay = 0, bx = 0, by = 0; // the ends; for arcs, start and end counter-clockwise in device space
        double cx = 0, cy = 0, radius = 0; // arcs only
        double sweep = 0; // arcs only: radians from a to b, 0 to 2 pi, counter-clockwise in device space
        double minX = 0, minY = 0, maxX = 0, maxY = 0; // the centre line's box
    };

    // The pieces of `path` under the transform (xx, yy, x0, y0) with uniform
    // scale and no rotation, or false when they would not draw as Cairo's
    // stroker does: curves that are not quarter circles, square caps on
    // arcs or on a subpath of no length, or joins whose style shows (a sharp
    // turn, or any turn of a line wider than `maxThinWidth`) unless the join
    // is round. A straight path of at least `longPathSegments` segments no
    // wider than `maxThinWidth` may turn sharply: on such a trace the
    // corners are too small to tell.
    bool build(const Path& path, double xx, double yy, double x0, double y0);

    // Whether `path` is straight and has at least `longPathSegments`
    // segments: a trace, whose sharp corners are too small to tell.
    static bool isLongTrace(const Path& path);

    const std::vector<Piece>& pieces() const { return m_pieces; }
    double width() const { return m_width; } // device pixels

    static constexpr int longPathSegments = 8;
    // Widths up to which a stroke is drawn here; wider ones cost Cairo little
    // more than here and their joins and ends would show any difference.
    static constexpr double maxThinWidth = 4;
    static constexpr double maxWidth = 32;

private:
    struct Tangent {
        double x = 0, y = 0;
        bool valid = false;
    };
    bool addLine(double x0, double y0, double x1, double y1);
    bool addArc(double cx, double cy, double radius, double start, double sweep);
    bool add(const Piece& p, Tangent start, Tangent end);
    bool join(Tangent incoming, Tangent outgoing);
    bool endSubpath(bool closed);

    std::vector<Piece> m_pieces;
    // The subpath being read: where its pieces begin, the direction it sets
    // out in and the one it arrived in last, and whether it went through a
    // point without length (a dot, with round caps, when that is all it has).
    std::size_t m_subpathFirst = 0;
    Tangent m_firstTangent, m_lastTangent;
    bool m_dot = false;
    double m_dotX = 0, m_dotY = 0;
    double m_width = 0;
    LineCap m_cap = LineCap::butt;
    LineJoin m_joinStyle = LineJoin::miter;
    bool m_sharpJoins = false; // a join turned more than a thin line hides
};

} // namespace gfx
