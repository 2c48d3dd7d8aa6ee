/*
 * Maps widget kinds to names, names to kinds, and kinds to their focus counterpart. Parsing
 * compares against toString, so both directions share one table, while the counterpart comes from
 * the traits.
 */
#include "Common/WidgetKind.hpp"

#include "Common/WidgetKindTraits.hpp"

namespace glimmer {

std::string_view toString(WidgetKind k)
{
    // In code order; a name left off the end would compile and leave an empty string.
    static constexpr std::string_view names[widgetKindCount] { "waveform", "bars", "radar", "statusGrid", "terminal",
        "gauge", "arrays", "scanMap", "lcarsRail", "banner", "wireframe3D", "hexRing", "dataStream", "schematic",
        "circuitBoard", "progressLadder", "letterRing", "ledGrid", "cascadeBars", "bitStream" };
    return names[static_cast<int>(k)];
}

std::optional<WidgetKind> widgetKindFromString(std::string_view s)
{
    for (auto k : allWidgetKinds)
        if (toString(k) == s)
            return k;
    return std::nullopt;
}

std::optional<FocusWidget> focusCounterpart(WidgetKind k) { return traits(k).focus; }

} // namespace glimmer
