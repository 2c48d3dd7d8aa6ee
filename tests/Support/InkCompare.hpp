#pragma once

#include "Support/Pixels.hpp"

namespace testing_support {

// How much green ink a canvas holds and where its middle lies, in pixels.
struct Ink {
    double total = 0, x = 0, y = 0;
};

// The ink of two canvases drawn side by side, over their first `pixels`
// rows and columns, and the most any one pixel's green differs.
struct InkPair {
    Ink a, b;
    int worst = 0;
};

InkPair compareInk(PixelCanvas& a, PixelCanvas& b, int pixels);

} // namespace testing_support
