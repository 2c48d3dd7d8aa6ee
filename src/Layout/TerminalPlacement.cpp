/*
 * Finds where a panel goes by trying each allowed span at each grid position and scoring the free
 * ones. findPlacement runs the search, placementScore rates one candidate, and
 * placeTerminalRequired uses both to seat the terminal on the bottom row. The search only reads
 * the occupancy grid; the caller has to mark the chosen cells before searching again.
 */
#include "Layout/LayoutGenerator.hpp"

#include <algorithm>

namespace glimmer::LayoutGenerator {

namespace {

    // Does no bounds check: the span must lie inside the grid, which the loop limits in
    // findPlacement ensure.
    bool spanIsFree(const OccupancyGrid& occupied, const Placement& p)
    {
        for (std::int64_t i = p.r; i < p.r + p.rs; ++i)
            for (std::int64_t j = p.c; j < p.c + p.cs; ++j)
                if (occupied[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                    return false;
        return true;
    }

} // namespace

// Packs panels tightly: filled cells count most, then cells of neighbours
// touching the span, then a pull to the right and upwards.
std::int64_t placementScore(std::int64_t rows, std::int64_t cols, const OccupancyGrid& occupied, WidgetKind kind,
    const Placement& p, bool bottomBias)
{
    // Every cell of a candidate is free, so placing it adds exactly its area.
    const std::int64_t filled = rows * cols - emptyCellCount(occupied) + p.rs * p.cs;

    // Counts taken cells in the one-cell border around the span, corners included. Positions
    // beyond the grid edge are clipped and add nothing.
    std::int64_t ring = 0;
    for (std::int64_t i = std::max<std::int64_t>(p.r - 1, 0); i <= std::min(p.r + p.rs, rows - 1); ++i)
        for (std::int64_t j = std::max<std::int64_t>(p.c - 1, 0); j <= std::min(p.c + p.cs, cols - 1); ++j) {
            bool inside = i >= p.r && i < p.r + p.rs && j >= p.c && j < p.c + p.cs;
            if (!inside && occupied[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
                ++ring;
        }

    // Within one search only the span's area changes the filled part, so one more cell (10)
    // outweighs two more taken neighbours (8).
    std::int64_t score = 10 * filled + 4 * ring;
    const bool terminalBias = kind == WidgetKind::terminal && bottomBias;
    if (kind == WidgetKind::terminal) {
        score += 6 * p.cs + 3 * p.rs;
        // On an empty 4x6 grid the 4x2 span at column 4 scores 80 + 24 + 112 + 80 + 8 = 304 and
        // beats 3x2 with 281, although 3x2 is listed first.
        if (bottomBias) {
            score += 28 * (rows - p.r);
            if (p.r == 0)
                score += 80;
        }
    } else if (kind == WidgetKind::statusGrid || kind == WidgetKind::progressLadder) {
        score += 2 * (p.rs + p.cs);
    }
    score += 2 * p.c;
    // Without the terminal's bottom pull, a step up is worth 1 and a step right 2.
    if (!terminalBias)
        score += p.r;
    return score;
}

std::optional<Placement> findPlacement(std::int64_t rows, std::int64_t cols, const OccupancyGrid& occupied,
    WidgetKind kind, bool preferLarge, bool /*minimizeGap*/, bool bottomBias, SeededGenerator& /*rng*/)
{
    std::optional<Placement> best;
    std::int64_t bestScore = 0;
    std::optional<Placement> firstAny;
    for (const GridSpan& span : LayoutKinds::spanOptions(kind, preferLarge)) {
        if (span.rs > rows || span.cs > cols)
            continue;
        // These limits keep the whole span inside the grid.
        for (std::int64_t r = 0; r <= rows - span.rs; ++r)
            for (std::int64_t c = 0; c <= cols - span.cs; ++c) {
                Placement p { r, c, span.rs, span.cs };
                if (!spanIsFree(occupied, p))
                    continue;
                // Recorded before the bottom-row filter, so it is the fallback when the lowest row
                // has no room.
                if (!firstAny)
                    firstAny = p;
                if (bottomBias && r != 0)
                    continue;
                // Ties keep the earlier candidate in span, row, column order.
                std::int64_t score = placementScore(rows, cols, occupied, kind, p, bottomBias);
                // The strict comparison is what keeps the earlier candidate on a tie; accepting
                // equal scores would move panels.
                if (!best || score > bestScore) {
                    best = p;
                    bestScore = score;
                }
            }
    }
    // The bottom row is a preference, never a reason to leave a kind out.
    return best ? best : firstAny;
}

// Without a free span it returns silently and the wall has no terminal, so it must run before
// other panels are placed.
void placeTerminalRequired(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, const GridMetrics& grid,
    const FocusSet& focus, SeededGenerator& rng, RandomSource& random)
{
    auto p = findPlacement(grid.rows, grid.cols, occupied, WidgetKind::terminal, true, true, true, rng);
    if (!p)
        return;
    markOccupied(occupied, p->r, p->c, p->rs, p->cs, true);
    slots.push_back(makeSlot(WidgetKind::terminal, *p, grid, focus, random));
}

} // namespace glimmer::LayoutGenerator
