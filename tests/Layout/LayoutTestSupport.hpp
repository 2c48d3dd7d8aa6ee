/*
 * Builds the small grids, slots and measures that the layout tests start from, and reads a slot's
 * span back as a Placement for comparison.
 */
#pragma once

#include "Layout/LayoutGenerator.hpp"

#include <initializer_list>
#include <vector>

namespace glimmer::testing {

// A grid with the listed cells taken, for building small placement cases.
inline OccupancyGrid gridWith(std::int64_t rows, std::int64_t cols, std::initializer_list<Placement> taken)
{
    OccupancyGrid g = LayoutGenerator::emptyGrid(rows, cols);
    for (const auto& p : taken)
        LayoutGenerator::markOccupied(g, p.r, p.c, p.rs, p.cs, true);
    return g;
}

// Fills the whole grid first and then frees the listed cells; the order matters, since marking
// last would take them again.
inline OccupancyGrid fullGridExcept(std::int64_t rows, std::int64_t cols, std::initializer_list<Placement> free)
{
    OccupancyGrid g = gridWith(rows, cols, { Placement { 0, 0, rows, cols } });
    for (const auto& p : free)
        LayoutGenerator::markOccupied(g, p.r, p.c, p.rs, p.cs, false);
    return g;
}

// The frame stays empty, so this suits only checks that go by kind and span.
inline PanelSlot slotAt(WidgetKind kind, std::int64_t r, std::int64_t c, std::int64_t rs, std::int64_t cs)
{
    return PanelSlot { .frame = {},
        .kind = kind,
        .focused = false,
        .gridR = r,
        .gridC = c,
        .gridRS = rs,
        .gridCS = cs,
        .showTitle = true };
}

inline GridMetrics metrics(std::int64_t rows)
{
    GridMetrics m;
    m.rows = rows;
    m.cols = 6;
    m.area = { 10, 10, 600, 400 };
    m.gap = 4;
    // Six columns have five gaps, so a cell is 580 / 6 = 96.67 wide. Five rows give a height of
    // (400 - 16) / 5 = 76.8.
    m.cellW = (600 - 5 * 4) / 6.0;
    m.cellH = (400 - double(rows - 1) * 4) / double(rows);
    return m;
}

inline Placement spanOf(const PanelSlot& s) { return { s.gridR, s.gridC, s.gridRS, s.gridCS }; }

} // namespace glimmer::testing
