/*
 * Shrinks one line of text to a width. `measure` is a stateless search that guesses a size by
 * proportion and then steps down, and `fit` is a one-entry cache in front of it.
 */
#include "Widgets/FittedText.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr double step = 0.5; // points
}

FittedText::Fit FittedText::measure(
    gfx::Canvas& canvas, std::string_view text, const gfx::Font& font, double width, double minSize)
{
    Fit fit { font, canvas.measureText(text, font), true };
    // The negated test also sends a width that is not a number down this path, so the text keeps
    // its size.
    if (!std::isfinite(font.size) || !(fit.extent.width > width))
        return fit;
    double floor = std::isfinite(minSize) ? std::min(minSize, font.size) : font.size;
    // Widths grow in proportion to the size, so the first guess is close;
    // the steps below only absorb rounding.
    double guess = width > 0 ? font.size * width / fit.extent.width : floor;
    // For 12-point text 100 wide in a width of 80, the guess of 9.6 rounds down to 9.5.
    double size = std::clamp(std::floor(guess / step) * step, floor, font.size);
    for (;;) {
        fit.font.size = size;
        fit.extent = canvas.measureText(text, fit.font);
        if (fit.extent.width <= width)
            return fit;
        if (size <= floor) {
            fit.fits = false;
            return fit;
        }
        size = std::max(size - step, floor);
    }
}

const FittedText::Fit& FittedText::fit(
    gfx::Canvas& canvas, std::string_view text, const gfx::Font& font, double width, double minSize)
{
    // The returned reference shows the latest fit, so a call with other arguments overwrites it.
    if (m_canvas != &canvas || text != m_text || !(font == m_font) || width != m_width || minSize != m_minSize) {
        m_canvas = &canvas;
        m_text.assign(text);
        m_font = font;
        m_width = width;
        m_minSize = minSize;
        m_fit = measure(canvas, text, font, width, minSize);
    }
    return m_fit;
}

} // namespace glimmer
