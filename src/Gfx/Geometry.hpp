#pragma once

#include <algorithm>
#include <cmath>

// The wall's geometry: points, origin at the bottom left, y growing upwards.
namespace gfx {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return std::min(x, x + width); }
    double maxX() const { return std::max(x, x + width); }
    double midX() const { return x + width / 2; }
    double minY() const { return std::min(y, y + height); }
    double maxY() const { return std::max(y, y + height); }
    double midY() const { return y + height / 2; }
    double w() const { return std::abs(width); }
    double h() const { return std::abs(height); }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }

    Rect standardized() const { return { minX(), minY(), w(), h() }; }

    // Insetting past the middle yields an empty rect at the centre, never a
    // negative size that later arithmetic would flip.
    Rect inset(double dx, double dy) const
    {
        Rect r = standardized();
        r.x += dx;
        r.y += dy;
        r.width -= 2 * dx;
        r.height -= 2 * dy;
        if (r.width < 0) {
            r.x += r.width / 2;
            r.width = 0;
        }
        if (r.height < 0) {
            r.y += r.height / 2;
            r.height = 0;
        }
        return r;
    }

    bool intersects(const Rect& o) const
    {
        if (isEmpty() || o.isEmpty())
            return false;
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }

    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Row-vector affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform translation(double dx, double dy) { return { 1, 0, 0, 1, dx, dy }; }
    static AffineTransform scaling(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    static AffineTransform rotation(double radians)
    {
        double s = std::sin(radians), k = std::cos(radians);
        return { k, s, -s, k, 0, 0 };
    }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }

    // this followed by `then`.
    AffineTransform then(const AffineTransform& m) const
    {
        return { a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d, tx * m.a + ty * m.c + m.tx,
            tx * m.b + ty * m.d + m.ty };
    }

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace gfx
