#pragma once

#include "Common/FocusSet.hpp"
#include "Gfx/Geometry.hpp"
#include "Layout/LayoutKinds.hpp"
#include "Layout/PanelSlot.hpp"
#include "Layout/SeededGenerator.hpp"
#include "Theme/ThemePalette.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace glimmer {

class RandomSource;

// Cells of one layout run, [row][column]; row 0 is the bottom row. Scratch
// state that never outlives `generate`.
using OccupancyGrid = std::vector<std::vector<bool>>;

// Where grid cells land in points: the inset area, the cell size and the gap
// between cells, plus the grid's size.
struct GridMetrics {
    std::int64_t rows = 4;
    std::int64_t cols = 6;
    gfx::Rect area;
    double cellW = 0; // points
    double cellH = 0; // points
    double gap = 0; // points
};

struct Placement {
    std::int64_t r;
    std::int64_t c;
    std::int64_t rs;
    std::int64_t cs;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The wall of panels. Users pin walls they like by their seed, so every draw
// from the seeded generator, every tie-break and every list order here is
// frozen: a change to any of them moves every pinned wall.
namespace LayoutGenerator {

    // A wall never holds more panels than this, gap fillers included.
    inline constexpr std::size_t maxSlots = 12;

    // The wall for an area: a pure function of the seed, the area, the theme's
    // LCARS flag, the preview flag and the focus set. Only the title flags come
    // from `random`.
    std::vector<PanelSlot> generate(const gfx::Rect& in, const ThemePalette& theme, const FocusSet& focus,
        bool isPreview, std::uint64_t seed, RandomSource& random);

    std::vector<WidgetKind> optionalKinds(const ThemePalette& theme, bool isPreview);
    bool isFocused(WidgetKind kind, const FocusSet& focus);

    OccupancyGrid emptyGrid(std::int64_t rows, std::int64_t cols);
    // Clips the span to the grid.
    void markOccupied(
        OccupancyGrid& occupied, std::int64_t r, std::int64_t c, std::int64_t rs, std::int64_t cs, bool value);
    std::int64_t emptyCellCount(const OccupancyGrid& occupied);
    // The heaviest kind touching the cell by an edge; rails and banners never count.
    int adjacencyPriority(const std::vector<PanelSlot>& slots, std::int64_t r, std::int64_t c);
    bool touchesByEdge(const PanelSlot& slot, std::int64_t r, std::int64_t c);

    gfx::Rect slotFrame(
        WidgetKind kind, std::int64_t r, std::int64_t c, std::int64_t rs, std::int64_t cs, const GridMetrics& grid);
    bool rollShowTitle(WidgetKind kind, RandomSource& random);
    PanelSlot makeSlot(
        WidgetKind kind, const Placement& p, const GridMetrics& grid, const FocusSet& focus, RandomSource& random);

    // The best free span for a kind, or none. Never draws from `rng`; it is
    // passed so every step of a run shares one signature.
    std::optional<Placement> findPlacement(std::int64_t rows, std::int64_t cols, const OccupancyGrid& occupied,
        WidgetKind kind, bool preferLarge, bool minimizeGap, bool bottomBias, SeededGenerator& rng);
    std::int64_t placementScore(std::int64_t rows, std::int64_t cols, const OccupancyGrid& occupied, WidgetKind kind,
        const Placement& p, bool bottomBias);
    void placeTerminalRequired(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, const GridMetrics& grid,
        const FocusSet& focus, SeededGenerator& rng, RandomSource& random);

    void expandIntoEmptyCells(
        std::vector<PanelSlot>& slots, OccupancyGrid& occupied, const GridMetrics& grid, SeededGenerator& rng);
    void fillOrphanCells(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, std::vector<WidgetKind>& pool,
        const GridMetrics& grid, const FocusSet& focus, SeededGenerator& rng, RandomSource& random);
    void resolveOverlaps(std::vector<PanelSlot>& slots, const GridMetrics& grid);

} // namespace LayoutGenerator
} // namespace glimmer
