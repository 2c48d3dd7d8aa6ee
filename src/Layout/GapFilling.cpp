/*
 * Uses up grid cells that no panel covers. expandIntoEmptyCells stretches existing panels, one
 * strip per pass; fillOrphanCells puts new one-cell panels into free cells; resolveOverlaps
 * recomputes the frames from the grid positions and sets the final order of the slots. The
 * occupancy grid and the slots' grid fields describe the same state, so each growth or new panel
 * updates both before the next cell is considered.
 */
#include "Layout/LayoutGenerator.hpp"

#include "Common/WidgetKindTraits.hpp"

#include <algorithm>
#include <optional>

namespace glimmer::LayoutGenerator {

namespace {

    // Each successful pass covers at least one free cell, so growth ends by itself; this caps the
    // work at 48 strips.
    constexpr int maxExpandPasses = 48;

    struct Cell {
        std::int64_t r;
        std::int64_t c;
    };

    // Indexes without a range check: callers pass only cells inside the grid.
    bool isFree(const OccupancyGrid& occupied, std::int64_t r, std::int64_t c)
    {
        return !occupied[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    }

    // Row by row from the bottom, left to right.
    std::vector<Cell> freeCells(const OccupancyGrid& occupied, const GridMetrics& grid)
    {
        std::vector<Cell> cells;
        for (std::int64_t r = 0; r < grid.rows; ++r)
            for (std::int64_t c = 0; c < grid.cols; ++c)
                if (isFree(occupied, r, c))
                    cells.push_back({ r, c });
        return cells;
    }

    bool hasKind(const std::vector<PanelSlot>& slots, WidgetKind kind)
    {
        return std::any_of(slots.begin(), slots.end(), [kind](const PanelSlot& s) { return s.kind == kind; });
    }

    bool neverGrows(WidgetKind kind) { return traits(kind).railOrBanner; }

    // Waveforms and bars read best wide, so they win free cells a little more
    // often than their weight alone would give them.
    int growthValue(WidgetKind kind)
    {
        int v = LayoutKinds::adjacencyWeight(kind);
        // With the bonus a weight of 3 counts as 5 and beats a plain 4.
        if (kind == WidgetKind::waveform || kind == WidgetKind::bars)
            v += 2;
        return v;
    }

    // Judges the size after growth. A terminal may become any number of rows high but at most two
    // columns wide; a status grid stops at two by two.
    bool exceedsKindLimit(WidgetKind kind, const Placement& p)
    {
        if (kind == WidgetKind::terminal)
            return p.cs > 2;
        if (kind == WidgetKind::statusGrid)
            return p.cs > 2 || p.rs > 2;
        return false;
    }

    // Only the cells the slot does not already cover need to be free.
    bool newCellsFree(const OccupancyGrid& occupied, const PanelSlot& slot, const Placement& p)
    {
        for (std::int64_t i = p.r; i < p.r + p.rs; ++i)
            for (std::int64_t j = p.c; j < p.c + p.cs; ++j) {
                bool old = i >= slot.gridR && i < slot.gridR + slot.gridRS && j >= slot.gridC
                    && j < slot.gridC + slot.gridCS;
                if (!old && !isFree(occupied, i, j))
                    return false;
            }
        return true;
    }

    // One strip of growth into one free cell; false when no slot may grow.
    bool growOnce(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, const GridMetrics& grid)
    {
        // Collected anew on each call, since the previous growth changed both the free cells and
        // their neighbours.
        std::vector<Cell> cells = freeCells(occupied, grid);
        if (cells.empty())
            return false;
        std::vector<int> priority(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i)
            priority[i] = adjacencyPriority(slots, cells[i].r, cells[i].c);
        std::vector<std::size_t> order(cells.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Stable, so cells of equal priority keep the order of freeCells and the result is
        // repeatable.
        std::stable_sort(
            order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return priority[a] > priority[b]; });

        for (std::size_t index : order) {
            const Cell cell = cells[index];
            PanelSlot* chosen = nullptr;
            int chosenValue = 0;
            for (auto& slot : slots) {
                if (neverGrows(slot.kind) || !touchesByEdge(slot, cell.r, cell.c))
                    continue;
                int value = growthValue(slot.kind);
                // Strictly greater, so on a tie the earlier slot keeps the cell.
                if (!chosen || value > chosenValue) {
                    chosen = &slot;
                    chosenValue = value;
                }
            }
            if (!chosen)
                continue;

            // The smallest rectangle holding both the slot and the cell. A slot at row 1, column
            // 2, two rows by one column, growing into cell (1, 3) becomes two by two: it also
            // takes (2, 3), which is why the whole strip must be free.
            Placement grown;
            grown.r = std::min(chosen->gridR, cell.r);
            grown.c = std::min(chosen->gridC, cell.c);
            grown.rs = std::max(chosen->gridR + chosen->gridRS, cell.r + 1) - grown.r;
            grown.cs = std::max(chosen->gridC + chosen->gridCS, cell.c + 1) - grown.c;
            // When the chosen slot can't grow, the next cell is tried, not the next best slot for
            // this one.
            if (exceedsKindLimit(chosen->kind, grown) || !newCellsFree(occupied, *chosen, grown))
                continue;

            markOccupied(occupied, chosen->gridR, chosen->gridC, chosen->gridRS, chosen->gridCS, false);
            markOccupied(occupied, grown.r, grown.c, grown.rs, grown.cs, true);
            chosen->gridR = grown.r;
            chosen->gridC = grown.c;
            chosen->gridRS = grown.rs;
            chosen->gridCS = grown.cs;
            chosen->frame = slotFrame(chosen->kind, grown.r, grown.c, grown.rs, grown.cs, grid);
            return true;
        }
        return false;
    }

} // namespace

void expandIntoEmptyCells(
    std::vector<PanelSlot>& slots, OccupancyGrid& occupied, const GridMetrics& grid, SeededGenerator& /*rng*/)
{
    // Stops early once no free cell can be given to a neighbour.
    for (int pass = 0; pass < maxExpandPasses; ++pass)
        if (!growOnce(slots, occupied, grid))
            return;
}

// Places kinds that are not on the grid yet, fillers before the leftover pool, until the slots are
// full or no new kind remains. Pool kinds used here are removed from the caller's list.
void fillOrphanCells(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, std::vector<WidgetKind>& pool,
    const GridMetrics& grid, const FocusSet& focus, SeededGenerator& rng, RandomSource& random)
{
    if (slots.size() >= maxSlots)
        return;
    std::vector<WidgetKind> fillers;
    for (auto kind : LayoutKinds::fillerKinds)
        if (!hasKind(slots, kind))
            fillers.push_back(kind);
    // Fillers are shuffled before cells; swapping the two shuffles would change the layout a given
    // generator state produces.
    rng.shuffle(fillers);

    std::vector<Cell> cells = freeCells(occupied, grid);
    rng.shuffle(cells);

    for (const Cell& cell : cells) {
        if (slots.size() >= maxSlots)
            return;
        if (!isFree(occupied, cell.r, cell.c))
            continue;
        std::optional<WidgetKind> kind;
        // The slots are searched again for each cell because the loop adds to them: a filler
        // placed a moment ago is skipped here without being erased from the list.
        auto filler = std::find_if(fillers.begin(), fillers.end(), [&](WidgetKind k) { return !hasKind(slots, k); });
        if (filler != fillers.end()) {
            kind = *filler;
        } else {
            auto spare = std::find_if(pool.begin(), pool.end(), [&](WidgetKind k) { return !hasKind(slots, k); });
            if (spare != pool.end()) {
                kind = *spare;
                pool.erase(spare);
            }
        }
        if (!kind)
            continue;
        // Marked together with the new slot, so the caller's grid still matches the slots
        // afterwards.
        markOccupied(occupied, cell.r, cell.c, 1, 1, true);
        slots.push_back(makeSlot(*kind, Placement { cell.r, cell.c, 1, 1 }, grid, focus, random));
    }
}

// Moves no panel on the grid. Sorting puts lower overlap priorities first and keeps equal ones in
// their order; indices and pointers into `slots` taken earlier may then refer to another panel.
void resolveOverlaps(std::vector<PanelSlot>& slots, const GridMetrics& grid)
{
    for (auto& slot : slots)
        slot.frame = slotFrame(slot.kind, slot.gridR, slot.gridC, slot.gridRS, slot.gridCS, grid);
    std::stable_sort(slots.begin(), slots.end(), [](const PanelSlot& a, const PanelSlot& b) {
        return LayoutKinds::overlapPriority(a.kind) < LayoutKinds::overlapPriority(b.kind);
    });
}

} // namespace glimmer::LayoutGenerator
