/*
 * Turns an area, a seed and a few flags into the list of panels that make up a wall. generate
 * measures a grid, then places the terminal, the core kinds and a shuffled pool of optional kinds
 * against one occupancy grid, and finally converts grid spans into frames. The occupancy grid and
 * the slot list have to change together, since later steps search the grid for room. Two random
 * sources run side by side: the seeded one steers the geometry, while the other reaches only the
 * title flags.
 */
#include "Layout/LayoutGenerator.hpp"

#include "Common/RandomSource.hpp"
#include "Common/WidgetKindTraits.hpp"

#include <algorithm>

namespace glimmer::LayoutGenerator {

namespace {

    // The cell width in generate spells this out as 5 gaps and 6 cells, so both must change
    // together.
    constexpr std::int64_t gridCols = 6;
    constexpr double minGridExtent = 40; // points; an inset area this small gets one terminal

    // Searches first and touches the grid and the list only after a hit, so a kind without room
    // leaves both unchanged and uses up no title roll.
    bool placeKind(std::vector<PanelSlot>& slots, OccupancyGrid& occupied, WidgetKind kind, bool preferLarge,
        const GridMetrics& grid, const FocusSet& focus, SeededGenerator& rng, RandomSource& random)
    {
        // The last flag is bottomBias: it is off here, so free spans on all rows compete.
        auto p = findPlacement(grid.rows, grid.cols, occupied, kind, preferLarge, true, false, rng);
        if (!p)
            return false;
        markOccupied(occupied, p->r, p->c, p->rs, p->cs, true);
        slots.push_back(makeSlot(kind, *p, grid, focus, random));
        return true;
    }

    // A scenario that focuses the banner gets a full-width strip along the top;
    // panels reaching into it are shortened, but never below a readable height.
    void addBannerStrip(std::vector<PanelSlot>& slots, const GridMetrics& grid)
    {
        const gfx::Rect& inner = grid.area;
        // An inner height of 600 gives a strip of 30; from 720 upwards the strip stays at 36.
        double h = std::min(inner.height * 0.05, 36.0);
        gfx::Rect strip { inner.minX(), inner.maxY() - h, inner.width, h };
        // With the strip starting at y 580 and a gap of 4, a panel standing at y 400 is cut to 580
        // - 4 - 400 = 176.
        for (auto& slot : slots)
            if (slot.frame.maxY() > strip.minY() - 2)
                slot.frame.height = std::max(strip.minY() - grid.gap - slot.frame.minY(), 40.0);
        // The strip is not marked in the occupancy grid, and its grid position names the top row
        // although other panels may hold cells there.
        slots.push_back(PanelSlot { .frame = strip,
            .kind = WidgetKind::banner,
            .focused = true,
            .gridR = grid.rows - 1,
            .gridC = 0,
            .gridRS = 1,
            .gridCS = gridCols,
            .showTitle = true });
    }

} // namespace

// The order of the steps is part of the result: the row count is drawn before the shuffle, and
// each placement sees the cells taken by the earlier ones.
std::vector<PanelSlot> generate(const gfx::Rect& in, const ThemePalette& theme, const FocusSet& focus, bool isPreview,
    std::uint64_t seed, RandomSource& random)
{
    SeededGenerator rng(seed);
    const double margin = isPreview ? 4 : 10;
    const gfx::Rect inner = in.inset(margin, margin);

    // Written as "not above" so an area of NaN size also takes this path.
    if (!(inner.width > minGridExtent) || !(inner.height > minGridExtent)) {
        // Returned before any draw from either random source. The frame is the whole inset area,
        // not a cell computed by slotFrame.
        return { PanelSlot { .frame = inner,
            .kind = WidgetKind::terminal,
            .focused = focus.contains(FocusWidget::terminal),
            .gridR = 0,
            .gridC = 0,
            .gridRS = 1,
            .gridCS = 1,
            .showTitle = false } };
    }

    GridMetrics grid;
    grid.cols = gridCols;
    if (isPreview) {
        grid.rows = 4;
        grid.gap = 3;
    } else {
        // Gives 4 or 5 rows. This is the first seeded draw of a full wall; a preview skips it, so
        // the same seed reaches the shuffle in a different state.
        grid.rows = 4 + static_cast<std::int64_t>(rng.next(2));
        grid.gap = 4;
    }
    grid.area = inner;
    // Gaps lie only between cells, so n cells have n - 1 of them: a width of 620 with gap 4 gives
    // (620 - 20) / 6 = 100.
    grid.cellW = (inner.width - 5 * grid.gap) / 6;
    grid.cellH = (inner.height - static_cast<double>(grid.rows - 1) * grid.gap) / static_cast<double>(grid.rows);

    OccupancyGrid occupied = emptyGrid(grid.rows, grid.cols);
    std::vector<PanelSlot> slots;
    // The extra place is for the banner strip, which is appended without a check against maxSlots.
    slots.reserve(maxSlots + 1);

    // Goes first, while the grid is still empty, so no other panel can take the bottom row from
    // the terminal.
    placeTerminalRequired(slots, occupied, grid, focus, rng, random);

    // Core kinds come before the pool, so optional panels cannot use up their room.
    for (auto kind : LayoutKinds::coreKinds)
        placeKind(slots, occupied, kind, false, grid, focus, rng, random);

    std::vector<WidgetKind> pool = optionalKinds(theme, isPreview);
    // The rail adds one entry to a full wall's pool, 17 instead of 16, so the theme flag can
    // change the order of the other kinds as well.
    rng.shuffle(pool);

    // A kind that finds no room is dropped; the rest of the pool is left for
    // the orphan cells.
    while (slots.size() < maxSlots && !pool.empty()) {
        // Taken out before the attempt, so the loop shrinks the pool on each pass and ends even
        // when nothing fits.
        WidgetKind kind = pool.front();
        pool.erase(pool.begin());
        // Counted afresh for each kind: with 5 or more free cells the large spans are tried, with
        // 4 or fewer the normal ones.
        bool preferLarge = emptyCellCount(occupied) >= 5;
        placeKind(slots, occupied, kind, preferLarge, grid, focus, rng, random);
    }

    // Runs again after the orphan fill, because that step also works on the occupancy grid and the
    // slots.
    expandIntoEmptyCells(slots, occupied, grid, rng);
    fillOrphanCells(slots, occupied, pool, grid, focus, rng, random);
    expandIntoEmptyCells(slots, occupied, grid, rng);

    // makeSlot set frames from the spans at placement time, and the steps above may have altered
    // those spans. This has to stay ahead of resolveOverlaps, or it would overwrite frames
    // adjusted there.
    for (auto& slot : slots)
        slot.frame = slotFrame(slot.kind, slot.gridR, slot.gridC, slot.gridRS, slot.gridCS, grid);
    resolveOverlaps(slots, grid);

    // Comes last so that panels are shortened from their final frames and the strip takes no part
    // in overlap resolution.
    if (focus.contains(FocusWidget::banner) && !isPreview)
        addBannerStrip(slots, grid);
    return slots;
}

// The returned order matters, because generate shuffles this list with the seeded generator: the
// same draws on another starting order give another wall.
std::vector<WidgetKind> optionalKinds(const ThemePalette& theme, bool isPreview)
{
    std::vector<WidgetKind> kinds;
    if (isPreview) {
        // Whatever the theme: the preview never offers a rail.
        kinds.assign(LayoutKinds::previewKinds.begin(), LayoutKinds::previewKinds.end());
    } else {
        kinds.assign(LayoutKinds::baseOptionalKinds.begin(), LayoutKinds::baseOptionalKinds.end());
        if (theme.useLCARSChrome)
            kinds.push_back(WidgetKind::lcarsRail);
    }
    // Keeps out kinds that generate places itself, which would otherwise appear twice. The order
    // of the remaining kinds is preserved.
    std::erase_if(kinds, [](WidgetKind k) {
        return k == WidgetKind::terminal
            || std::find(LayoutKinds::coreKinds.begin(), LayoutKinds::coreKinds.end(), k)
            != LayoutKinds::coreKinds.end();
    });
    return kinds;
}

// A kind without a focus counterpart is never focused, whatever the set holds.
bool isFocused(WidgetKind kind, const FocusSet& focus)
{
    auto f = focusCounterpart(kind);
    return f && focus.contains(*f);
}

// Negative sizes are clamped to 0 before the cast, which would otherwise turn them into huge
// unsigned counts.
OccupancyGrid emptyGrid(std::int64_t rows, std::int64_t cols)
{
    return OccupancyGrid(static_cast<std::size_t>(std::max<std::int64_t>(rows, 0)),
        std::vector<bool>(static_cast<std::size_t>(std::max<std::int64_t>(cols, 0)), false));
}

// Passing false frees cells again. In a grid of 4 rows, r = 3 with rs = 2 changes row 3 only.
void markOccupied(OccupancyGrid& occupied, std::int64_t r, std::int64_t c, std::int64_t rs, std::int64_t cs, bool value)
{
    // Without rows there is no occupied[0] to read the column count from.
    if (occupied.empty())
        return;
    const auto rows = static_cast<std::int64_t>(occupied.size());
    const auto cols = static_cast<std::int64_t>(occupied[0].size());
    for (std::int64_t i = std::max<std::int64_t>(r, 0); i < std::min(r + rs, rows); ++i)
        for (std::int64_t j = std::max<std::int64_t>(c, 0); j < std::min(c + cs, cols); ++j)
            occupied[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = value;
}

std::int64_t emptyCellCount(const OccupancyGrid& occupied)
{
    std::int64_t n = 0;
    for (const auto& row : occupied)
        n += std::count(row.begin(), row.end(), false);
    return n;
}

// A slot at row 0, column 1 spanning 2x2 touches cell (2, 1) above it, but not the diagonal cell
// (2, 3) nor its own cells.
bool touchesByEdge(const PanelSlot& slot, std::int64_t r, std::int64_t c)
{
    const std::int64_t r0 = slot.gridR, r1 = slot.gridR + slot.gridRS - 1;
    const std::int64_t c0 = slot.gridC, c1 = slot.gridC + slot.gridCS - 1;
    return (c0 <= c && c <= c1 && (r == r0 - 1 || r == r1 + 1)) || (r0 <= r && r <= r1 && (c == c0 - 1 || c == c1 + 1));
}

// Returns 0 both when nothing touches the cell and when only kinds of weight 0, such as a gauge,
// do.
int adjacencyPriority(const std::vector<PanelSlot>& slots, std::int64_t r, std::int64_t c)
{
    int best = 0;
    for (const auto& slot : slots) {
        if (traits(slot.kind).railOrBanner)
            continue;
        if (touchesByEdge(slot, r, c))
            best = std::max(best, LayoutKinds::adjacencyWeight(slot.kind));
    }
    return best;
}

// A span also covers the gaps inside it: with cells 100 wide and a gap of 4, column 2 with cs = 2
// starts 208 from the left edge and is 204 wide.
gfx::Rect slotFrame(
    WidgetKind kind, std::int64_t r, std::int64_t c, std::int64_t rs, std::int64_t cs, const GridMetrics& grid)
{
    const gfx::Rect& area = grid.area;
    gfx::Rect f;
    f.x = area.minX() + static_cast<double>(c) * (grid.cellW + grid.gap);
    f.y = area.minY() + static_cast<double>(r) * (grid.cellH + grid.gap);
    f.width = static_cast<double>(cs) * grid.cellW + static_cast<double>(cs - 1) * grid.gap;
    f.height = static_cast<double>(rs) * grid.cellH + static_cast<double>(rs - 1) * grid.gap;
    // A rail is a slim column whatever its span; it keeps its left edge.
    if (kind == WidgetKind::lcarsRail)
        f.width = std::min(f.width, std::max(area.width * 0.11, 48.0));
    return f;
}

// Rails and banners return without a draw, so the number of draws taken from random depends on
// which kinds were placed.
bool rollShowTitle(WidgetKind kind, RandomSource& random)
{
    switch (kind) {
    case WidgetKind::lcarsRail:
    case WidgetKind::banner:
        return false;
    case WidgetKind::terminal:
        return random.uniform(0, 1) < 0.35;
    case WidgetKind::waveform:
    case WidgetKind::bars:
    case WidgetKind::radar:
    case WidgetKind::wireframe3D:
    case WidgetKind::hexRing:
        return random.uniform(0, 1) < 0.6;
    default:
        return random.uniform(0, 1) < 0.7;
    }
}

// Rolls the title as a side effect, so call it once per panel that is really added.
PanelSlot makeSlot(
    WidgetKind kind, const Placement& p, const GridMetrics& grid, const FocusSet& focus, RandomSource& random)
{
    return PanelSlot { .frame = slotFrame(kind, p.r, p.c, p.rs, p.cs, grid),
        .kind = kind,
        .focused = isFocused(kind, focus),
        .gridR = p.r,
        .gridC = p.c,
        .gridRS = p.rs,
        .gridCS = p.cs,
        .showTitle = rollShowTitle(kind, random) };
}

} // namespace glimmer::LayoutGenerator
