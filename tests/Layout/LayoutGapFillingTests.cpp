/*
 * Checks the three steps that tidy a generated wall of panels: growing panels into free cells,
 * filling what is left with single-cell panels, and ordering panels for drawing. Each gap test
 * builds a list of slots and an occupancy grid that agrees with it, runs one step, then looks at
 * spans, kinds and the count of free cells. Slots and grid are both changed by the step, so they
 * must match beforehand. The seeds are fixed, which makes each run repeatable.
 */
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "LayoutTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using namespace glimmer::testing;
namespace LG = glimmer::LayoutGenerator;

namespace {

// The grid of a set of slots, so the cells they leave free are exactly the
// gaps under test.
OccupancyGrid gridOf(std::int64_t rows, const std::vector<PanelSlot>& slots)
{
    // The wall is six columns wide in these tests; only the number of rows varies.
    OccupancyGrid g = LG::emptyGrid(rows, 6);
    for (const auto& s : slots)
        LG::markOccupied(g, s.gridR, s.gridC, s.gridRS, s.gridCS, true);
    return g;
}

// Columns 0-3 of a 4-row grid filled with 1×1 gauges (weight 0: they never
// out-pull the panels under test), except the listed cells.
std::vector<PanelSlot> gaugeFill(std::initializer_list<Placement> leave, std::int64_t rows = 4, std::int64_t cols = 4)
{
    // Slots are added row by row from (0, 0). Later tests count on this order when they erase the
    // first slot or cut the list to its first six.
    std::vector<PanelSlot> slots;
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t c = 0; c < cols; ++c)
            if (std::none_of(leave.begin(), leave.end(),
                    [&](const Placement& p) { return r >= p.r && r < p.r + p.rs && c >= p.c && c < p.c + p.cs; }))
                slots.push_back(slotAt(WidgetKind::gauge, r, c, 1, 1));
    return slots;
}

} // namespace

TEST(ExpandIntoEmptyCells, GrowsOnlyWhenTheWholeNewStripIsFree)
{
    // A free cell above a 1×2 panel whose other upper neighbour is taken.
    std::vector<PanelSlot> slots { slotAt(WidgetKind::waveform, 0, 0, 1, 2), slotAt(WidgetKind::scanMap, 1, 1, 1, 1) };
    // To grow by a row the waveform needs both (1, 0) and (1, 1), and the second is held by the
    // scan map. The comparison of the whole list also requires the scan map to stay as it is.
    OccupancyGrid g = fullGridExcept(4, 6, { { 1, 0, 1, 1 } });
    const auto before = slots;
    SeededGenerator rng(1);
    LG::expandIntoEmptyCells(slots, g, metrics(4), rng);
    EXPECT_EQ(slots, before);
    EXPECT_FALSE(g[1][0]);
}

TEST(ExpandIntoEmptyCells, TerminalGrowsTallerButNeverWider)
{
    // This leaves three free cells out of 30: (0, 3), and (4, 4) and (4, 5) above the terminal.
    // The last two form a full strip, so the terminal grows from four rows to five. Column 3 is
    // free only at row 0, so there is no full strip on that side.
    std::vector<PanelSlot> slots = gaugeFill({ { 0, 3, 1, 1 } }, 5);
    slots.push_back(slotAt(WidgetKind::terminal, 0, 4, 4, 2));
    OccupancyGrid g = gridOf(5, slots);
    SeededGenerator rng(1);
    GridMetrics m = metrics(5);
    LG::expandIntoEmptyCells(slots, g, m, rng);
    EXPECT_EQ(spanOf(slots.back()), (Placement { 0, 4, 5, 2 }));
    // Growing has to recompute the frame from the new span, not only change the grid numbers.
    EXPECT_EQ(slots.back().frame, LG::slotFrame(WidgetKind::terminal, 0, 4, 5, 2, m));
    EXPECT_FALSE(g[0][3]);
    EXPECT_TRUE(g[4][5]);
    // 19 gauges and a 5×2 terminal cover 29 of the 30 cells.
    EXPECT_EQ(LG::emptyCellCount(g), 1);
}

TEST(ExpandIntoEmptyCells, StatusGridStopsAtTwoByTwo)
{
    // Columns 1 to 3 start free and the status grid takes four of those twelve cells. The strips
    // to its left and above it are completely free, so room is not what stops it: the limit is its
    // own size.
    std::vector<PanelSlot> slots = gaugeFill({ { 0, 1, 4, 3 } });
    slots.push_back(slotAt(WidgetKind::statusGrid, 0, 2, 2, 2));
    slots.push_back(slotAt(WidgetKind::terminal, 0, 4, 4, 2));
    OccupancyGrid g = gridOf(4, slots);
    SeededGenerator rng(1);
    LG::expandIntoEmptyCells(slots, g, metrics(4), rng);
    // Looked up by kind, so the check does not depend on where the slot sits in the list.
    auto status = std::find_if(slots.begin(), slots.end(), [](auto& s) { return s.kind == WidgetKind::statusGrid; });
    EXPECT_EQ(spanOf(*status), (Placement { 0, 2, 2, 2 }));
}

TEST(ExpandIntoEmptyCells, RailsAndBannersNeitherGrowNorCount)
{
    // Both have free strips beside them: column 1 next to the rail, and all of row 2 next to the
    // banner. They stay unchanged although there is room.
    std::vector<PanelSlot> slots { slotAt(WidgetKind::lcarsRail, 0, 0, 2, 1), slotAt(WidgetKind::banner, 3, 0, 1, 6) };
    OccupancyGrid g = gridOf(4, slots);
    const auto before = slots;
    SeededGenerator rng(1);
    LG::expandIntoEmptyCells(slots, g, metrics(4), rng);
    EXPECT_EQ(slots, before);
}

TEST(ExpandIntoEmptyCells, TheHeavierNeighbourGrowsAndTiesGoToTheEarlierSlot)
{
    // (1, 1) is free between a waveform (4 + 2) on its left and a progress
    // ladder (8) on its right.
    {
        std::vector<PanelSlot> slots = gaugeFill({ { 1, 0, 1, 3 } }, 4, 6);
        // The hole from gaugeFill covers only columns 0 to 2. The gauges in columns 3 to 5 of this
        // row must go as well, or they would overlap the four-wide panel added below.
        std::erase_if(slots, [](auto& s) { return s.gridR == 1 && s.gridC > 2; });
        slots.push_back(slotAt(WidgetKind::waveform, 1, 0, 1, 1));
        slots.push_back(slotAt(WidgetKind::progressLadder, 1, 2, 1, 4));
        OccupancyGrid g = gridOf(4, slots);
        SeededGenerator rng(1);
        LG::expandIntoEmptyCells(slots, g, metrics(4), rng);
        // The ladder moves its start from column 2 to column 1 and widens from four to five. It
        // wins with 8 against 6 although it comes later in the list, so weight counts before
        // order.
        EXPECT_EQ(spanOf(slots.back()), (Placement { 1, 1, 1, 5 }));
        EXPECT_EQ(LG::emptyCellCount(g), 0);
    }
    {
        std::vector<PanelSlot> slots = gaugeFill({ { 1, 0, 1, 3 } }, 4, 6);
        std::erase_if(slots, [](auto& s) { return s.gridR == 1 && s.gridC > 2; });
        // Equal weights this time. The panel on the right is added first, so a rule that favoured
        // the left side would fail here.
        slots.push_back(slotAt(WidgetKind::ledGrid, 1, 2, 1, 4));
        slots.push_back(slotAt(WidgetKind::cascadeBars, 1, 0, 1, 1));
        OccupancyGrid g = gridOf(4, slots);
        SeededGenerator rng(1);
        LG::expandIntoEmptyCells(slots, g, metrics(4), rng);
        EXPECT_EQ(spanOf(slots[slots.size() - 2]), (Placement { 1, 1, 1, 5 }));
        EXPECT_EQ(spanOf(slots.back()), (Placement { 1, 0, 1, 1 }));
    }
}

TEST(FillOrphanCells, AFullWallOrTwelveSlotsStayAsTheyAre)
{
    std::vector<PanelSlot> twelve = gaugeFill({}, 3, 4);
    twelve.push_back(slotAt(WidgetKind::terminal, 0, 4, 4, 2));
    // Row 3 is also free in columns 0 to 3, so five cells are open and only the number of slots
    // can hold the step back.
    twelve.erase(twelve.begin()); // twelve slots, cell (0, 0) free
    OccupancyGrid g = gridOf(4, twelve);
    std::vector<WidgetKind> pool { WidgetKind::bars };
    SeededGenerator rng(4);
    // An unchanged state shows that the step returns before it draws a random number.
    const std::uint64_t before = rng.state;
    RandomSource random(4);
    auto copy = twelve;
    LG::fillOrphanCells(copy, g, pool, metrics(4), {}, rng, random);
    EXPECT_EQ(copy, twelve);
    EXPECT_EQ(rng.state, before);

    std::vector<PanelSlot> full = gaugeFill({}, 4, 6);
    // The first six gauges are exactly row 0, and the terminal covers the other three rows. With
    // seven slots the limit of twelve is not reached, so here it is the full grid that stops the
    // step.
    full.resize(6);
    full.push_back(slotAt(WidgetKind::terminal, 1, 0, 3, 6));
    OccupancyGrid fullGrid = gridOf(4, full);
    auto fullCopy = full;
    LG::fillOrphanCells(fullCopy, fullGrid, pool, metrics(4), {}, rng, random);
    EXPECT_EQ(fullCopy, full);
    EXPECT_EQ(pool, std::vector<WidgetKind> { WidgetKind::bars });
}

TEST(FillOrphanCells, FillersFirstThenThePoolNeverADuplicate)
{
    // Six free cells; gauge and radar are on the wall already, so four
    // fillers remain, then the pool gives bars and arrays (waveform and radar
    // are on the wall).
    std::vector<PanelSlot> slots { slotAt(WidgetKind::terminal, 0, 4, 4, 2), slotAt(WidgetKind::gauge, 0, 0, 2, 2),
        slotAt(WidgetKind::radar, 2, 0, 2, 2), slotAt(WidgetKind::waveform, 3, 2, 1, 2) };
    OccupancyGrid g = gridOf(4, slots);
    // The panels cover 8 + 4 + 4 + 2 = 18 of the 24 cells.
    ASSERT_EQ(LG::emptyCellCount(g), 6);
    std::vector<WidgetKind> pool { WidgetKind::waveform, WidgetKind::bars, WidgetKind::radar, WidgetKind::arrays };
    SeededGenerator rng(11);
    RandomSource random(11);
    LG::fillOrphanCells(slots, g, pool, metrics(4), { FocusWidget::ledGrid }, rng, random);

    ASSERT_EQ(slots.size(), 10u);
    for (std::size_t i = 0; i < slots.size(); ++i)
        for (std::size_t j = i + 1; j < slots.size(); ++j)
            EXPECT_NE(slots[i].kind, slots[j].kind);
    // Slots 4 to 7 must be fillers, in whatever order they were drawn. Only the LED grid was
    // passed as a focus, so it alone is marked focused.
    for (std::size_t i = 4; i < 8; ++i) {
        EXPECT_NE(std::find(LayoutKinds::fillerKinds.begin(), LayoutKinds::fillerKinds.end(), slots[i].kind),
            LayoutKinds::fillerKinds.end());
        EXPECT_EQ(slots[i].focused, slots[i].kind == WidgetKind::ledGrid);
    }
    EXPECT_EQ(slots[8].kind, WidgetKind::bars);
    EXPECT_EQ(slots[9].kind, WidgetKind::arrays);
    // Kinds that were placed leave the pool. Those skipped as duplicates stay in it, in their old
    // order.
    EXPECT_EQ(pool, (std::vector<WidgetKind> { WidgetKind::waveform, WidgetKind::radar }));
    EXPECT_EQ(LG::emptyCellCount(g), 0);
    for (std::size_t i = 4; i < slots.size(); ++i)
        EXPECT_EQ(slots[i].gridRS * slots[i].gridCS, 1);
}

TEST(FillOrphanCells, CellsStayEmptyWhenFillersAndPoolRunOut)
{
    // The gauge, radar, hex ring, wireframe, letter ring and LED grid use up the fillers. With the
    // terminal they cover 14 cells, which leaves 10 free.
    std::vector<PanelSlot> slots { slotAt(WidgetKind::terminal, 0, 4, 4, 2), slotAt(WidgetKind::gauge, 0, 0, 1, 1),
        slotAt(WidgetKind::radar, 0, 1, 1, 1), slotAt(WidgetKind::hexRing, 0, 2, 1, 1),
        slotAt(WidgetKind::wireframe3D, 0, 3, 1, 1), slotAt(WidgetKind::letterRing, 1, 0, 1, 1),
        slotAt(WidgetKind::ledGrid, 1, 1, 1, 1) };
    OccupancyGrid g = gridOf(4, slots);
    std::vector<WidgetKind> pool { WidgetKind::gauge, WidgetKind::bars };
    SeededGenerator rng(2);
    RandomSource random(2);
    LG::fillOrphanCells(slots, g, pool, metrics(4), {}, rng, random);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots.back().kind, WidgetKind::bars);
    EXPECT_EQ(pool, std::vector<WidgetKind> { WidgetKind::gauge });
    // The pool can give only bars, as a gauge is already on the wall, so one of the ten cells is
    // filled and nine stay empty.
    EXPECT_EQ(LG::emptyCellCount(g), 9);
}

TEST(ResolveOverlaps, DrawsTheImportantPanelsLastAndKeepsTheRestInOrder)
{
    GridMetrics m = metrics(4);
    // The three important panels are listed in the reverse of their expected order, with others
    // between them. None of the six overlap, so the order applies even when nothing collides.
    std::vector<PanelSlot> slots { slotAt(WidgetKind::terminal, 0, 4, 4, 2), slotAt(WidgetKind::gauge, 0, 0, 1, 1),
        slotAt(WidgetKind::statusGrid, 1, 0, 1, 2), slotAt(WidgetKind::bars, 0, 1, 1, 2),
        slotAt(WidgetKind::progressLadder, 2, 0, 2, 1), slotAt(WidgetKind::radar, 0, 3, 1, 1) };
    LG::resolveOverlaps(slots, m);
    std::vector<WidgetKind> order;
    for (const auto& s : slots) {
        order.push_back(s.kind);
        // Reordering must leave each panel with the frame that belongs to its own kind and span.
        EXPECT_EQ(s.frame, LG::slotFrame(s.kind, s.gridR, s.gridC, s.gridRS, s.gridCS, m));
    }
    EXPECT_EQ(order,
        (std::vector<WidgetKind> { WidgetKind::gauge, WidgetKind::bars, WidgetKind::radar, WidgetKind::progressLadder,
            WidgetKind::statusGrid, WidgetKind::terminal }));
}
