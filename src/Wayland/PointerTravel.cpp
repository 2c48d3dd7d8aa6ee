/*
 * Measures straight-line distance from an origin that later motion does not shift, so slow drift
 * adds up.
 */
#include "Wayland/PointerTravel.hpp"

#include <cmath>

namespace glimmer {

void PointerTravel::enter(double x, double y)
{
    m_hasOrigin = true;
    m_x = x;
    m_y = y;
}

bool PointerTravel::moved(double x, double y)
{
    if (!m_hasOrigin) {
        enter(x, y);
        return false;
    }
    // Offsets of 6 and 8 give exactly 10, which is not yet travel.
    return std::hypot(x - m_x, y - m_y) > threshold;
}

} // namespace glimmer
