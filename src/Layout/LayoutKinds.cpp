/*
 * Holds the layout facts of each widget kind in one constant table: its pull on neighbouring cells
 * and the spans it may take in normal and large form. The lookups index that table by kind, and
 * the placement search walks the spans they return. Overlap priority is kept apart in a switch,
 * since only three kinds have one.
 */
#include "Layout/LayoutKinds.hpp"

namespace glimmer::LayoutKinds {

namespace {

    // The arrays have room for four spans, and unused entries are 0x0. The counts keep those out
    // of the search, so a count must grow with its list.
    struct KindRow {
        int weight;
        std::array<GridSpan, 4> normal;
        std::size_t normalCount;
        std::array<GridSpan, 4> large;
        std::size_t largeCount;
    };

    // Indexed by kind code.
    constexpr std::array<KindRow, widgetKindCount> table { {
        { 4, { { { 1, 2 }, { 2, 2 }, { 2, 1 } } }, 3, { { { 2, 2 }, { 2, 3 }, { 1, 3 } } }, 3 }, // waveform
        { 4, { { { 1, 2 }, { 2, 2 }, { 2, 1 } } }, 3, { { { 2, 2 }, { 2, 3 }, { 1, 3 } } }, 3 }, // bars
        { 1, { { { 1, 1 }, { 2, 2 } } }, 2, { { { 1, 1 }, { 2, 2 } } }, 2 }, // radar
        { 2, { { { 1, 2 }, { 2, 1 }, { 1, 1 } } }, 3, { { { 2, 2 }, { 1, 2 }, { 2, 1 } } }, 3 }, // statusGrid
        { 10, { { { 2, 2 }, { 3, 2 }, { 1, 2 } } }, 3, { { { 3, 2 }, { 2, 2 }, { 4, 2 } } }, 3 }, // terminal
        { 0, { { { 1, 1 }, { 2, 2 } } }, 2, { { { 1, 1 }, { 2, 2 } } }, 2 }, // gauge
        { 2, { { { 1, 2 }, { 1, 1 } } }, 2, { { { 2, 2 }, { 2, 1 }, { 1, 2 } } }, 3 }, // arrays
        { 2, { { { 1, 2 }, { 1, 1 } } }, 2, { { { 2, 2 }, { 2, 1 }, { 1, 2 } } }, 3 }, // scanMap
        { 0, { { { 2, 1 }, { 3, 1 }, { 4, 1 } } }, 3, { { { 2, 1 }, { 3, 1 }, { 4, 1 } } }, 3 }, // lcarsRail
        { 0, { { { 1, 6 }, { 1, 4 } } }, 2, { { { 1, 6 }, { 1, 4 } } }, 2 }, // banner
        { 0, { { { 1, 1 }, { 2, 2 } } }, 2, { { { 1, 1 }, { 2, 2 } } }, 2 }, // wireframe3D
        { 3, { { { 1, 2 }, { 2, 1 }, { 1, 1 } } }, 3, { { { 2, 2 }, { 1, 2 }, { 2, 1 } } }, 3 }, // hexRing
        { 2, { { { 2, 1 }, { 3, 1 }, { 2, 2 } } }, 3, { { { 2, 1 }, { 3, 1 }, { 2, 2 } } }, 3 }, // dataStream
        { 3, { { { 1, 2 }, { 2, 2 }, { 2, 1 } } }, 3, { { { 2, 2 }, { 2, 3 }, { 1, 3 } } }, 3 }, // schematic
        { 3, { { { 1, 2 }, { 2, 2 }, { 2, 1 } } }, 3, { { { 2, 2 }, { 2, 3 }, { 1, 3 } } }, 3 }, // circuitBoard
        { 8, { { { 2, 1 }, { 1, 2 } } }, 2, { { { 2, 2 }, { 3, 2 }, { 2, 1 }, { 1, 2 } } }, 4 }, // progressLadder
        { 0, { { { 1, 1 }, { 2, 2 } } }, 2, { { { 1, 1 }, { 2, 2 } } }, 2 }, // letterRing
        { 3, { { { 1, 2 }, { 2, 2 }, { 1, 1 } } }, 3, { { { 2, 2 }, { 2, 3 }, { 1, 2 } } }, 3 }, // ledGrid
        { 3, { { { 1, 2 }, { 2, 2 } } }, 2, { { { 2, 2 }, { 2, 3 }, { 1, 3 } } }, 3 }, // cascadeBars
        { 3, { { { 1, 2 }, { 2, 1 } } }, 2, { { { 2, 2 }, { 2, 3 }, { 1, 2 } } }, 3 }, // bitStream
    } };

    // No range check: the kind's numeric value must be below widgetKindCount, and the rows must
    // follow the enum's order. A kind added at the end without a row would get a zeroed one, with
    // no spans, and could not be placed.
    const KindRow& row(WidgetKind kind) { return table[static_cast<std::size_t>(kind)]; }

} // namespace

int adjacencyWeight(WidgetKind kind) { return row(kind).weight; }

// The returned view points into the static table, so it stays valid for the whole run; this relies
// on row returning a reference. The lists can differ in length as well as size: progressLadder has
// 2 normal spans and 4 large ones.
std::span<const GridSpan> spanOptions(WidgetKind kind, bool preferLarge)
{
    const KindRow& r = row(kind);
    return preferLarge ? std::span<const GridSpan>(r.large.data(), r.largeCount)
                       : std::span<const GridSpan>(r.normal.data(), r.normalCount);
}

// All other kinds share 0, so this value alone gives no order among them.
int overlapPriority(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::terminal:
        return 100;
    case WidgetKind::statusGrid:
        return 90;
    case WidgetKind::progressLadder:
        return 80;
    default:
        return 0;
    }
}

} // namespace glimmer::LayoutKinds
