#pragma once

#include "Common/SharedEnums.hpp"
#include "Common/WidgetKind.hpp"
#include "Gfx/Geometry.hpp"

#include <optional>

namespace glimmer {

// What the wall paints under a kind's content before the widget draws, kept
// in the engine's cached background.
enum class PanelFill : int {
    none, // rails and banners paint their own edge shapes
    panelChrome, // the shared panel fill, on walls that show panel chrome
    terminalFrame, // the terminal's own frame, on every wall
};

// The few facts the engine, layout and gap filling need about a kind, in one
// table, so a new kind is described once instead of in scattered conditions.
struct WidgetKindTraits {
    PanelFill fill = PanelFill::panelChrome;
    // A full-height rail or a full-width banner: fixed to an edge, never
    // grown into free cells, never weighed as a neighbour, never titled.
    bool railOrBanner = false;
    // The scenario focus that puts this kind in focus; six kinds have none.
    std::optional<FocusWidget> focus {};
    // The panel's chrome and content sit on the square centred in its slot,
    // so its fill is painted there and not over the whole slot.
    bool centredSquare = false;

    // Only a panel with chrome may give its slot to the warning box.
    bool hasPanelChrome() const { return fill == PanelFill::panelChrome; }
    bool hasFocusCounterpart() const { return focus.has_value(); }
};

const WidgetKindTraits& traits(WidgetKind kind);

// Where a kind's panel chrome goes inside its slot's frame.
gfx::Rect chromeRect(WidgetKind kind, const gfx::Rect& frame);

} // namespace glimmer
