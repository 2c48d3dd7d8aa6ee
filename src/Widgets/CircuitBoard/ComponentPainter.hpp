#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/CircuitBoard/CircuitBoard.hpp"
#include "Widgets/WidgetRendering.hpp"

namespace glimmer {

// Paints one part of the circuit board into its body rectangle, already
// mapped to the screen: the body in the kind's colour (the fault colour when
// faulted), the kind's details, then warning brackets around a faulted part.
class ComponentPainter {
public:
    void draw(
        gfx::Canvas& canvas, const CircuitBoard::Component& c, const gfx::Rect& body, const RenderContext& context);

    // The size of a chip's centred name: a fraction of the body's short side,
    // from 8 points up to the panel's label size.
    static double chipLabelSize(const gfx::Rect& body, bool isPreview);

private:
    void drawChipPins(gfx::Canvas& canvas, const CircuitBoard::Component& c, const gfx::Rect& body, gfx::Color color);
    void drawCentredText(
        gfx::Canvas& canvas, std::string_view text, const gfx::Rect& body, const gfx::Font& font, gfx::Color color);
    void fillRect(gfx::Canvas& canvas, const gfx::Rect& r, gfx::Color color);
    void fillRounded(gfx::Canvas& canvas, const gfx::Rect& r, double radius, gfx::Color color);
    void fillOval(gfx::Canvas& canvas, const gfx::Rect& r, gfx::Color color);
    // The cathode band of diodes and LEDs, at the right or top end.
    void drawCathodeBand(
        gfx::Canvas& canvas, const CircuitBoard::Component& c, const gfx::Rect& body, gfx::Color color);

    gfx::Path m_path;
};

} // namespace glimmer
