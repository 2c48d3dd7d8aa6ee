#pragma once

namespace glimmer {

// Tells a pointer that was moved from one that merely twitched: motion ends
// the saver only once it has gone beyond a few pixels from where the
// pointer entered the wall.
class PointerTravel {
public:
    static constexpr double threshold = 10; // surface units

    void enter(double x, double y);
    // True once the pointer is more than `threshold` away from where it
    // entered; motion before any entry only sets the origin.
    bool moved(double x, double y);

private:
    bool m_hasOrigin = false;
    double m_x = 0;
    double m_y = 0;
};

} // namespace glimmer
