/*
 * Paints the same fills on a whole canvas and on a clipped one, then counts pixels that differ
 * inside the clip or changed outside it. A third canvas keeps the bare ground to judge the
 * outside.
 */
#include "Support/ClippedRepaint.hpp"

#include "Support/Pixels.hpp"

#include <cmath>

namespace testing_support {

ClipCounts clippedRepaint(std::span<const gfx::Path> fills, int side, double scale)
{
    using gfx::Color;
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55), Color::white(0.28) };
    PixelCanvas whole(side, side, scale), part(side, side, scale), bare(side, side, scale);
    for (auto* p : { &whole, &part, &bare })
        stripedGround(p->canvas, side);
    gfx::Path boxes;
    boxes.appendRect({ 10, 5, 40, 25 });
    boxes.appendRect({ 10, 30, 20, 25 });
    // Set only after the ground is drawn, so all three canvases start out identical.
    part.canvas.clipToPath(boxes);
    for (std::size_t i = 0; i < fills.size(); ++i)
        for (auto* p : { &whole, &part }) {
            p->canvas.setFillColor(inks[i % std::size(inks)]);
            p->canvas.fill(fills[i]);
        }
    whole.image.flush();
    part.image.flush();
    bare.image.flush();
    // Image rows run top-down: the point boxes above are, in pixels,
    // x 10..50 over rows 34..59 and x 10..30 over rows 9..34.
    auto down = [&](double v) { return static_cast<int>(std::floor(v * scale)); };
    auto up = [&](double v) { return static_cast<int>(std::ceil(v * scale)); };
    ClipCounts counts;
    for (int y = 0; y < up(side); ++y)
        for (int x = 0; x < up(side); ++x) {
            // Rounding inwards here and outwards below leaves partly covered edge pixels out of
            // both counts. At scale 1.25, x = 10 falls at 12.5: column 13 is surely inside, column
            // 11 surely outside, and column 12 is skipped.
            const bool surely = x >= up(10)
                && ((y >= up(34) && y < down(59) && x < down(50)) || (y >= up(9) && y < up(34) && x < down(30)));
            const bool maybe = x >= down(10)
                && ((y >= down(34) && y < up(59) && x < up(50)) || (y >= down(9) && y < up(34) && x < up(30)));
            counts.differing += surely && whole.image.pixel(x, y) != part.image.pixel(x, y);
            counts.leaking += !maybe && part.image.pixel(x, y) != bare.image.pixel(x, y);
        }
    return counts;
}

} // namespace testing_support
