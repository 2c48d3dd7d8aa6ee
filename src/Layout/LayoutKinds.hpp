#pragma once

#include "Common/WidgetKind.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace glimmer {

// A panel's extent on the grid in cells: rows x columns.
struct GridSpan {
    std::int64_t rs;
    std::int64_t cs;
    friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

// The fixed per-kind layout facts and kind lists. The order of every list is
// part of the wall a seed gives, so none of them may be reordered.
namespace LayoutKinds {

    // How strongly a kind pulls free neighbouring cells towards itself.
    int adjacencyWeight(WidgetKind kind);
    // Spans to try, best first.
    std::span<const GridSpan> spanOptions(WidgetKind kind, bool preferLarge);
    // Drawn last (on top) when frames overlap: terminal, then status grid, then
    // progress ladder.
    int overlapPriority(WidgetKind kind);

    inline constexpr std::array coreKinds { WidgetKind::statusGrid };

    inline constexpr std::array baseOptionalKinds { WidgetKind::waveform, WidgetKind::bars, WidgetKind::radar,
        WidgetKind::gauge, WidgetKind::arrays, WidgetKind::scanMap, WidgetKind::wireframe3D, WidgetKind::hexRing,
        WidgetKind::dataStream, WidgetKind::schematic, WidgetKind::circuitBoard, WidgetKind::letterRing,
        WidgetKind::progressLadder, WidgetKind::ledGrid, WidgetKind::cascadeBars, WidgetKind::bitStream };

    inline constexpr std::array previewKinds { WidgetKind::bars, WidgetKind::waveform, WidgetKind::radar,
        WidgetKind::circuitBoard, WidgetKind::gauge, WidgetKind::letterRing, WidgetKind::progressLadder,
        WidgetKind::ledGrid, WidgetKind::cascadeBars, WidgetKind::bitStream };

    inline constexpr std::array fillerKinds { WidgetKind::gauge, WidgetKind::radar, WidgetKind::hexRing,
        WidgetKind::wireframe3D, WidgetKind::letterRing, WidgetKind::ledGrid };

} // namespace LayoutKinds
} // namespace glimmer
