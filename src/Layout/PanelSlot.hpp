#pragma once

#include "Common/WidgetKind.hpp"
#include "Gfx/Geometry.hpp"

#include <cstdint>

namespace glimmer {

// One panel of the wall. Grid row 0 is the bottom row.
struct PanelSlot {
    gfx::Rect frame;
    WidgetKind kind = WidgetKind::waveform;
    bool focused = false;
    std::int64_t gridR = 0;
    std::int64_t gridC = 0;
    std::int64_t gridRS = 1;
    std::int64_t gridCS = 1;
    bool showTitle = true;

    friend bool operator==(const PanelSlot&, const PanelSlot&) = default;
};

} // namespace glimmer
