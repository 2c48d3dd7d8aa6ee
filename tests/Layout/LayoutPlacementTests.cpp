#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "LayoutTestSupport.hpp"

#include <gtest/gtest.h>

using namespace glimmer;
using namespace glimmer::testing;
namespace LG = glimmer::LayoutGenerator;

TEST(FindPlacement, TerminalTakesTheBottomRightOnAnEmptyGrid)
{
    for (std::int64_t rows : { 4, 5 }) {
        SeededGenerator rng(9);
        const std::uint64_t before = rng.state;
        auto p = LG::findPlacement(rows, 6, LG::emptyGrid(rows, 6), WidgetKind::terminal, true, true, true, rng);
        ASSERT_TRUE(p);
        EXPECT_EQ(*p, (Placement { 0, 4, 4, 2 })) << rows;
        EXPECT_EQ(rng.state, before);
    }
}

TEST(FindPlacement, AFullGridHasNoRoomForAnyKind)
{
    OccupancyGrid full = fullGridExcept(5, 6, {});
    SeededGenerator rng(1);
    for (auto kind : allWidgetKinds)
        for (bool large : { false, true })
            EXPECT_FALSE(LG::findPlacement(5, 6, full, kind, large, true, false, rng)) << toString(kind);
}

TEST(FindPlacement, EqualScoresKeepTheEarlierCandidate)
{
    // Two enclosed free cells: (1, 3) and (3, 2) have full rings and the same
    // 2c + r, so the one earlier in row order wins.
    OccupancyGrid g = fullGridExcept(5, 6, { { 1, 3, 1, 1 }, { 3, 2, 1, 1 } });
    SeededGenerator rng(1);
    EXPECT_EQ(LG::placementScore(5, 6, g, WidgetKind::radar, { 1, 3, 1, 1 }, false),
        LG::placementScore(5, 6, g, WidgetKind::radar, { 3, 2, 1, 1 }, false));
    EXPECT_EQ(LG::findPlacement(5, 6, g, WidgetKind::radar, false, true, false, rng), (Placement { 1, 3, 1, 1 }));
}

TEST(FindPlacement, ScorePrefersFilledCellsThenNeighboursThenRightAndUp)
{
    // Next to a terminal at the right: a status grid hugs it, as high as its
    // ring of neighbours allows.
    OccupancyGrid g = gridWith(4, 6, { { 0, 4, 4, 2 } });
    SeededGenerator rng(1);
    EXPECT_EQ(LG::findPlacement(4, 6, g, WidgetKind::statusGrid, false, true, false, rng), (Placement { 1, 3, 2, 1 }));
    EXPECT_EQ(LG::placementScore(4, 6, g, WidgetKind::statusGrid, { 1, 3, 2, 1 }, false),
        10 * 10 + 4 * 4 + 2 * 3 + 2 * 3 + 1);
    // A larger span wins over any position of a smaller one.
    EXPECT_EQ(LG::findPlacement(4, 6, g, WidgetKind::gauge, false, true, false, rng), (Placement { 1, 2, 2, 2 }));
}

TEST(FindPlacement, TerminalBottomBiasScoring)
{
    OccupancyGrid g = LG::emptyGrid(4, 6);
    // 8 cells, no ring, 6·2 + 3·4, 28·4 + 80, 2·4 and no row term.
    EXPECT_EQ(LG::placementScore(4, 6, g, WidgetKind::terminal, { 0, 4, 4, 2 }, true), 80 + 24 + 112 + 80 + 8);
    EXPECT_EQ(LG::placementScore(4, 6, g, WidgetKind::terminal, { 1, 4, 3, 2 }, false), 60 + 21 + 8 + 1);
}

TEST(PlaceTerminalRequired, AppendsTheTerminalAndMarksItsSpan)
{
    GridMetrics m = metrics(5);
    OccupancyGrid g = LG::emptyGrid(5, 6);
    std::vector<PanelSlot> slots;
    SeededGenerator rng(3);
    RandomSource random(3);
    LG::placeTerminalRequired(slots, g, m, { FocusWidget::terminal }, rng, random);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].kind, WidgetKind::terminal);
    EXPECT_TRUE(slots[0].focused);
    EXPECT_EQ(spanOf(slots[0]), (Placement { 0, 4, 4, 2 }));
    EXPECT_EQ(slots[0].frame, LG::slotFrame(WidgetKind::terminal, 0, 4, 4, 2, m));
    EXPECT_EQ(LG::emptyCellCount(g), 30 - 8);
    EXPECT_TRUE(g[3][5]);
    EXPECT_FALSE(g[4][5]);
}
