/*
 * Default bodies for the batch calls: cells become one path and one fill per colour, repeated text
 * one `drawText` per point.
 */
#include "Gfx/Canvas.hpp"

namespace gfx {

void Canvas::fillCells(
    std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf, std::span<const Color> colours)
{
    fillCellsByColour(cells, radius, colourOf, colours);
}

void Canvas::fillCellsByColour(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
    std::span<const Color> colours, std::uint64_t which)
{
    // Drawing is single-threaded per canvas; one path per thread is reused.
    thread_local Path path;
    // Stopping short of 255 leaves `noColour` cells unpainted however long the palette is.
    for (std::size_t k = 0; k < colours.size() && k < noColour; ++k) {
        // Colours from 64 up have no bit and are always filled; `which` = 5 picks 0 and 2 below
        // that.
        if (k < 64 && !(which >> k & 1))
            continue;
        path.clear();
        for (std::size_t i = 0; i < cells.size() && i < colourOf.size(); ++i)
            if (colourOf[i] == k)
                path.appendRoundedRect(cells[i], radius, radius);
        if (path.isEmpty())
            continue;
        // The last colour filled stays set on return.
        setFillColor(colours[k]);
        fill(path);
    }
}

void Canvas::drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color)
{
    for (Point p : at)
        drawText(text, p, font, color);
}

} // namespace gfx
