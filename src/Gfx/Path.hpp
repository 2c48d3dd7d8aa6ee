#pragma once

#include "Gfx/Geometry.hpp"

#include <cstddef>
#include <vector>

namespace gfx {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// A path in view coordinates with its own stroke settings, like the bezier
// path object the widgets were designed around. Widgets keep paths as members
// and `clear()` them each frame so the element storage is reused.
class Path {
public:
    enum class Op { move, line, curve, arc, close };
    struct Element {
        Op op;
        Point p; // end point; the centre for arcs
        Point c1; // curve control 1; (radius, unused) for arcs
        Point c2; // curve control 2; (start, end) angles in degrees for arcs
        bool clockwise = false;
        friend bool operator==(const Element&, const Element&) = default;
    };

    Path() = default;
    static Path rect(const Rect& r);
    static Path oval(const Rect& r);
    static Path roundedRect(const Rect& r, double xRadius, double yRadius);

    void clear();
    // These elements in place of the path's own, keeping its storage.
    void assign(const Element* first, std::size_t count) { m_elements.assign(first, first + count); }
    void reserve(std::size_t elements) { m_elements.reserve(elements); }
    bool isEmpty() const { return m_elements.empty(); }

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    // Angles in degrees, counter-clockwise unless `clockwise`. With a current
    // point, a straight segment joins it to the arc's start.
    void arc(Point centre, double radius, double startDegrees, double endDegrees, bool clockwise = false);
    void close();
    void appendRect(const Rect& r);
    void appendOval(const Rect& r);
    void appendRoundedRect(const Rect& r, double xRadius, double yRadius);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w) { m_lineWidth = w; }
    LineCap lineCap() const { return m_cap; }
    void setLineCap(LineCap c) { m_cap = c; }
    LineJoin lineJoin() const { return m_join; }
    void setLineJoin(LineJoin j) { m_join = j; }

    const std::vector<Element>& elements() const { return m_elements; }

private:
    std::vector<Element> m_elements;
    double m_lineWidth = 1;
    LineCap m_cap = LineCap::butt;
    LineJoin m_join = LineJoin::miter;
};

} // namespace gfx
