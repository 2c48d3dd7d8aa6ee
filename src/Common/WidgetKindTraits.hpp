#pragma once

#include "Common/SharedEnums.hpp"
#include "Common/WidgetKind.hpp"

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

    // Only a panel with chrome may give its slot to the warning box.
    bool hasPanelChrome() const { return fill == PanelFill::panelChrome; }
    bool hasFocusCounterpart() const { return focus.has_value(); }
};

const WidgetKindTraits& traits(WidgetKind kind);

} // namespace glimmer
