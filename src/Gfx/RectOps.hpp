#pragma once

#include "Gfx/Geometry.hpp"

#include <algorithm>

namespace gfx {

// The smallest rect holding both; an empty side adds nothing, so ink and
// damage areas can start from an empty rect.
inline Rect unite(const Rect& a, const Rect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The common part, or an empty rect where they do not overlap.
inline Rect intersect(const Rect& a, const Rect& b)
{
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

} // namespace gfx
