/*
 * Sums green over both canvases in one pass, weighting columns and rows by it to find each one's
 * centre, and keeps the largest single-pixel gap.
 */
#include "Support/InkCompare.hpp"

#include <algorithm>
#include <cstdlib>

namespace testing_support {

InkPair compareInk(PixelCanvas& a, PixelCanvas& b, int pixels)
{
    a.image.flush();
    b.image.flush();
    InkPair r;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const int ga = green(a.at(x, y)), gb = green(b.at(x, y));
            r.a.total += ga, r.a.x += ga * x, r.a.y += ga * y;
            r.b.total += gb, r.b.x += gb * x, r.b.y += gb * y;
            r.worst = std::max(r.worst, std::abs(ga - gb));
        }
    // A canvas without green keeps its centre at 0, 0 instead of dividing by zero.
    if (r.a.total > 0)
        r.a.x /= r.a.total, r.a.y /= r.a.total;
    if (r.b.total > 0)
        r.b.x /= r.b.total, r.b.y /= r.b.total;
    return r;
}

} // namespace testing_support
