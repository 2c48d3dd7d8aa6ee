/*
 * Builds a path as a flat list of move, line, curve, arc and close elements, with stroke settings
 * kept beside it. The shape builders reduce rectangles, ovals and rounded rectangles to those same
 * primitives, and each static factory is one append onto a fresh path. Appending adds a subpath
 * after whatever is already there, and all three shapes run counter-clockwise with y growing
 * upwards.
 */
#include "Gfx/Path.hpp"

#include <algorithm>

namespace gfx {

Path Path::rect(const Rect& r)
{
    Path p;
    p.appendRect(r);
    return p;
}

Path Path::oval(const Rect& r)
{
    Path p;
    p.appendOval(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double xRadius, double yRadius)
{
    Path p;
    p.appendRoundedRect(r, xRadius, yRadius);
    return p;
}

void Path::clear()
{
    // Drops the elements but keeps the vector's capacity; the stroke settings must be set again
    // after this.
    m_elements.clear();
    m_lineWidth = 1;
    m_cap = LineCap::butt;
    m_join = LineJoin::miter;
}

void Path::moveTo(Point p) { m_elements.push_back({ Op::move, p, {}, {} }); }

void Path::lineTo(Point p)
{
    // A line with nothing before it has no start, so its point becomes the start and no segment is
    // drawn.
    if (m_elements.empty()) {
        moveTo(p);
        return;
    }
    m_elements.push_back({ Op::line, p, {}, {} });
}

void Path::curveTo(Point end, Point control1, Point control2)
{
    if (m_elements.empty())
        moveTo(control1);
    m_elements.push_back({ Op::curve, end, control1, control2 });
}

void Path::arc(Point centre, double radius, double startDegrees, double endDegrees, bool clockwise)
{
    // Kept as one element, not split into curves, and no move is added even on an empty path.
    m_elements.push_back({ Op::arc, centre, { radius, 0 }, { startDegrees, endDegrees }, clockwise });
}

void Path::close()
{
    // Closing an empty path or closing twice in a row adds nothing.
    if (!m_elements.empty() && m_elements.back().op != Op::close)
        m_elements.push_back({ Op::close, {}, {}, {} });
}

void Path::appendRect(const Rect& r0)
{
    Rect r = r0.standardized();
    moveTo({ r.minX(), r.minY() });
    lineTo({ r.maxX(), r.minY() });
    lineTo({ r.maxX(), r.maxY() });
    lineTo({ r.minX(), r.maxY() });
    close();
}

void Path::appendOval(const Rect& r0)
{
    // A negative width or height is flipped first, so the radii are never negative.
    Rect r = r0.standardized();
    // Four cubic quadrants: the usual circle constant.
    constexpr double k = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width / 2, ry = r.height / 2;
    moveTo({ cx + rx, cy });
    curveTo({ cx, cy + ry }, { cx + rx, cy + k * ry }, { cx + k * rx, cy + ry });
    curveTo({ cx - rx, cy }, { cx - k * rx, cy + ry }, { cx - rx, cy + k * ry });
    curveTo({ cx, cy - ry }, { cx - rx, cy - k * ry }, { cx - k * rx, cy - ry });
    curveTo({ cx + rx, cy }, { cx + k * rx, cy - ry }, { cx + rx, cy - k * ry });
    close();
}

void Path::appendRoundedRect(const Rect& r0, double xRadius, double yRadius)
{
    Rect r = r0.standardized();
    // Each radius stops at half its side: a 100 by 20 rect with radii of 15 gets rx 15 and ry 10.
    // Standardizing first keeps the upper limit from falling below zero, which std::clamp
    // requires.
    double rx = std::clamp(xRadius, 0.0, r.width / 2);
    double ry = std::clamp(yRadius, 0.0, r.height / 2);
    if (rx <= 0 || ry <= 0) {
        appendRect(r);
        return;
    }
    constexpr double k = 0.5522847498307936;
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    // Starts after the bottom left corner, which the last curve rounds on its way back here.
    moveTo({ x0 + rx, y0 });
    lineTo({ x1 - rx, y0 });
    curveTo({ x1, y0 + ry }, { x1 - rx + k * rx, y0 }, { x1, y0 + ry - k * ry });
    lineTo({ x1, y1 - ry });
    curveTo({ x1 - rx, y1 }, { x1, y1 - ry + k * ry }, { x1 - rx + k * rx, y1 });
    lineTo({ x0 + rx, y1 });
    curveTo({ x0, y1 - ry }, { x0 + rx - k * rx, y1 }, { x0, y1 - ry + k * ry });
    lineTo({ x0, y0 + ry });
    curveTo({ x0 + rx, y0 }, { x0, y0 + ry - k * ry }, { x0 + rx - k * rx, y0 });
    close();
}

} // namespace gfx
