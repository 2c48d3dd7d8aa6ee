/*
 * Checks the building blocks of the layout one at a time, on small grids and slots made by hand:
 * which kinds and spans are on offer, focus, cell occupancy, neighbour scores, frames and title
 * rolls. Most cases need no random source, so their expected numbers can be worked out from the
 * inputs. Title rolls are the exception and are checked by their frequency over many draws.
 */
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "LayoutTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using namespace glimmer::testing;
namespace LG = glimmer::LayoutGenerator;

TEST(LayoutKinds, OptionalKindsPerThemeAndPreview)
{
    auto phosphor = ThemePalette::palette(ThemeKind::phosphor);
    auto lcars = ThemePalette::palette(ThemeKind::lcars);

    auto normal = LG::optionalKinds(phosphor, false);
    EXPECT_EQ(
        normal, std::vector<WidgetKind>(LayoutKinds::baseOptionalKinds.begin(), LayoutKinds::baseOptionalKinds.end()));
    // The rail is the LCARS theme's addition and sits at the end of the list.
    auto withRail = LG::optionalKinds(lcars, false);
    ASSERT_EQ(withRail.size(), 17u);
    EXPECT_EQ(withRail.back(), WidgetKind::lcarsRail);

    // In the preview the theme makes no difference: even LCARS gets the plain preview list,
    // without an added rail.
    for (auto kind : allThemeKinds) {
        auto preview = LG::optionalKinds(ThemePalette::palette(kind), true);
        EXPECT_EQ(preview, std::vector<WidgetKind>(LayoutKinds::previewKinds.begin(), LayoutKinds::previewKinds.end()));
    }
    // Terminal and status grid must stay out of the optional lists. Finished walls have to hold
    // both, and no kind may appear twice.
    for (const auto& list : { normal, withRail }) {
        EXPECT_EQ(std::count(list.begin(), list.end(), WidgetKind::terminal), 0);
        EXPECT_EQ(std::count(list.begin(), list.end(), WidgetKind::statusGrid), 0);
    }
}

TEST(LayoutKinds, SpanListsKeepTheirOrder)
{
    // Copied into a vector so that the comparison covers both elements and order. Each span is
    // rows first, then columns.
    auto spans = [](WidgetKind k, bool large) {
        auto s = LayoutKinds::spanOptions(k, large);
        return std::vector<GridSpan>(s.begin(), s.end());
    };
    // Order is not rank: on an empty grid the large terminal gets 4 by 2, the last entry here,
    // because placement goes by score.
    EXPECT_EQ(spans(WidgetKind::terminal, true), (std::vector<GridSpan> { { 3, 2 }, { 2, 2 }, { 4, 2 } }));
    EXPECT_EQ(spans(WidgetKind::terminal, false), (std::vector<GridSpan> { { 2, 2 }, { 3, 2 }, { 1, 2 } }));
    EXPECT_EQ(
        spans(WidgetKind::progressLadder, true), (std::vector<GridSpan> { { 2, 2 }, { 3, 2 }, { 2, 1 }, { 1, 2 } }));
    EXPECT_EQ(spans(WidgetKind::banner, false), (std::vector<GridSpan> { { 1, 6 }, { 1, 4 } }));
    EXPECT_EQ(spans(WidgetKind::cascadeBars, false), (std::vector<GridSpan> { { 1, 2 }, { 2, 2 } }));
    // A kind without spans could never be placed, so both sizes must offer at least one.
    for (auto k : allWidgetKinds) {
        EXPECT_FALSE(spans(k, false).empty());
        EXPECT_FALSE(spans(k, true).empty());
    }
}

TEST(LayoutGrid, FocusFollowsTheNamedCounterpart)
{
    FocusSet all;
    for (auto f : allFocusWidgets)
        all.insert(f);
    // These kinds have no counterpart among the focus widgets, so even the full set leaves them
    // unfocused.
    for (auto k : { WidgetKind::lcarsRail, WidgetKind::wireframe3D, WidgetKind::hexRing, WidgetKind::dataStream,
             WidgetKind::schematic, WidgetKind::circuitBoard })
        EXPECT_FALSE(LG::isFocused(k, all)) << toString(k);
    EXPECT_TRUE(LG::isFocused(WidgetKind::bars, { FocusWidget::bars }));
    EXPECT_FALSE(LG::isFocused(WidgetKind::bars, { FocusWidget::waveform }));
    EXPECT_TRUE(LG::isFocused(WidgetKind::banner, { FocusWidget::banner }));
}

TEST(LayoutGrid, MarkOccupiedClipsToTheGridAndCountsEmptyCells)
{
    OccupancyGrid g = LG::emptyGrid(4, 6);
    EXPECT_EQ(LG::emptyCellCount(g), 24);
    // Only cell (3, 5) of this 3 by 3 span lies inside a 4 by 6 grid, so the count drops by one,
    // not nine.
    LG::markOccupied(g, 3, 5, 3, 3, true);
    EXPECT_EQ(LG::emptyCellCount(g), 23);
    LG::markOccupied(g, 0, 0, 2, 2, true);
    EXPECT_EQ(LG::emptyCellCount(g), 19);
    // Clearing works on single cells, whatever span marked them: (0, 0) becomes free while (1, 1)
    // stays taken.
    LG::markOccupied(g, 0, 0, 1, 1, false);
    EXPECT_EQ(LG::emptyCellCount(g), 20);
    EXPECT_FALSE(g[0][0]);
    EXPECT_TRUE(g[1][1]);
}

TEST(LayoutGrid, AdjacencyCountsEdgeNeighboursOnly)
{
    // The terminal covers rows 0 and 1 in columns 4 and 5.
    std::vector<PanelSlot> slots { slotAt(WidgetKind::terminal, 0, 4, 2, 2) };
    EXPECT_EQ(LG::adjacencyPriority(slots, 2, 4), 10); // directly above
    EXPECT_EQ(LG::adjacencyPriority(slots, 1, 3), 10); // to the left
    EXPECT_EQ(LG::adjacencyPriority(slots, 2, 3), 0); // diagonal
    EXPECT_EQ(LG::adjacencyPriority(slots, 0, 5), 0); // inside

    // Cell (2, 3) touches the banner and (1, 1) touches the rail, yet neither kind adds to the
    // score.
    std::vector<PanelSlot> ignored { slotAt(WidgetKind::banner, 3, 0, 1, 6),
        slotAt(WidgetKind::lcarsRail, 0, 0, 3, 1) };
    EXPECT_EQ(LG::adjacencyPriority(ignored, 2, 3), 0);
    EXPECT_EQ(LG::adjacencyPriority(ignored, 1, 1), 0);

    // Cell (1, 1) lies between the two panels and touches both.
    std::vector<PanelSlot> two { slotAt(WidgetKind::gauge, 1, 0, 1, 1),
        slotAt(WidgetKind::progressLadder, 1, 2, 2, 1) };
    EXPECT_EQ(LG::adjacencyPriority(two, 1, 1), 8);
}

TEST(LayoutGrid, SlotFrameAddsGapsBetweenCellsAndCapsTheRail)
{
    // Four rows give cells of 580 / 6 = 96.67 by (400 - 3 * 4) / 4 = 97.
    GridMetrics m = metrics(4);
    gfx::Rect one = LG::slotFrame(WidgetKind::gauge, 0, 0, 1, 1, m);
    EXPECT_EQ(one, (gfx::Rect { 10, 10, m.cellW, m.cellH }));
    // Row 1, column 2, two rows by three columns: the column sets x and the row sets y. Two inner
    // gaps make the width 3 * 96.67 + 8 = 298.
    gfx::Rect big = LG::slotFrame(WidgetKind::waveform, 1, 2, 2, 3, m);
    EXPECT_DOUBLE_EQ(big.x, 10 + 2 * (m.cellW + 4));
    EXPECT_DOUBLE_EQ(big.y, 10 + (m.cellH + 4));
    EXPECT_DOUBLE_EQ(big.width, 3 * m.cellW + 8);
    EXPECT_DOUBLE_EQ(big.height, 2 * m.cellH + 4);

    // 11 % of 600 is 66, narrower than the 96-point cell; the left edge stays.
    gfx::Rect rail = LG::slotFrame(WidgetKind::lcarsRail, 0, 3, 3, 1, m);
    EXPECT_DOUBLE_EQ(rail.width, 66);
    EXPECT_DOUBLE_EQ(rail.x, 10 + 3 * (m.cellW + 4));
    EXPECT_DOUBLE_EQ(rail.height, 3 * m.cellH + 8);
    // On a small area the 48-point floor applies, but never beyond the span.
    GridMetrics narrow = m;
    // 11 % of 200 is 22, which the floor lifts to 48. The span then limits it: a cell of 30 gives
    // 30, a cell of 60 leaves 48.
    narrow.area.width = 200;
    narrow.cellW = 30;
    EXPECT_DOUBLE_EQ(LG::slotFrame(WidgetKind::lcarsRail, 0, 0, 2, 1, narrow).width, 30);
    narrow.cellW = 60;
    EXPECT_DOUBLE_EQ(LG::slotFrame(WidgetKind::lcarsRail, 0, 0, 2, 1, narrow).width, 48);
}

TEST(LayoutGrid, TitlesAreRolledFromTheSystemSourceExceptForRailAndBanner)
{
    RandomSource random(1);
    // The copy keeps the state from before the two calls, to show that rail and banner answer
    // false without a draw.
    const RandomSource before = random;
    EXPECT_FALSE(LG::rollShowTitle(WidgetKind::lcarsRail, random));
    EXPECT_FALSE(LG::rollShowTitle(WidgetKind::banner, random));
    RandomSource untouched = before;
    EXPECT_EQ(random.next(), untouched.next());

    struct Row {
        WidgetKind kind;
        double chance;
    };
    for (Row row :
        { Row { WidgetKind::terminal, 0.35 }, Row { WidgetKind::radar, 0.6 }, Row { WidgetKind::gauge, 0.7 } }) {
        int shown = 0;
        for (int i = 0; i < 4000; ++i)
            shown += LG::rollShowTitle(row.kind, random);
        // Over 4000 rolls the standard deviation of the share is below 0.01, so 0.04 leaves ample
        // room while still telling 0.6 from 0.7.
        EXPECT_NEAR(shown / 4000.0, row.chance, 0.04) << toString(row.kind);
    }
}
