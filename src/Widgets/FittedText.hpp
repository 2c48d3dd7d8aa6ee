#pragma once

#include "Gfx/Canvas.hpp"

#include <string>
#include <string_view>

namespace glimmer {

// One line of text whose point size steps down, half a point at a time,
// until it fits a width, never below a floor. The fit is kept until the text,
// the width, the font or the canvas change, so a steady label costs no text
// measuring a frame.
class FittedText {
public:
    struct Fit {
        gfx::Font font; // the font at the fitted size
        gfx::Size extent; // the text's one-line size at that font
        bool fits = true; // false when even the floor is too wide
    };

    const Fit& fit(gfx::Canvas& canvas, std::string_view text, const gfx::Font& font, double width, double minSize);

    // The same fit, uncached.
    static Fit measure(gfx::Canvas& canvas, std::string_view text, const gfx::Font& font, double width, double minSize);

private:
    std::string m_text;
    gfx::Font m_font;
    double m_width = 0;
    double m_minSize = 0;
    const gfx::Canvas* m_canvas = nullptr;
    Fit m_fit;
};

} // namespace glimmer
