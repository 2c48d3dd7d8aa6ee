#include "Engine/PiecePatches.hpp"

#include "Gfx/DrawList.hpp"
#include "Support/NullCanvas.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using gfx::Rect;
using glimmer::PiecePatches;

namespace {

Rect toPixels(const Rect& r)
{
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return { x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0 };
}

bool holdsAll(const PiecePatches& patches, const std::vector<Rect>& rects)
{
    for (const Rect& r : rects) {
        bool held = false;
        for (const Rect& p : patches)
            held = held
                || (p.minX() <= r.minX() && r.maxX() <= p.maxX() && p.minY() <= r.minY() && r.maxY() <= p.maxY());
        if (!held)
            return false;
    }
    return true;
}

} // namespace

// Patches never overlap: a rect that meets some takes them in, and a full set
// refuses one more rather than merging it into a patch it does not meet.
TEST(PiecePatches, MergeWhatMeetsAndRefuseOneTooMany)
{
    PiecePatches patches;
    EXPECT_TRUE(patches.add({ 0, 0, 4, 4 }));
    EXPECT_TRUE(patches.add({ 10, 0, 4, 4 }));
    EXPECT_TRUE(patches.add({ 3, 3, 8, 2 })); // meets both
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(*patches.begin(), (Rect { 0, 0, 14, 5 }));
    EXPECT_TRUE(patches.add({ 14, 0, 2, 2 })); // touches only: stays apart
    EXPECT_EQ(patches.size(), 2u);
    EXPECT_DOUBLE_EQ(patches.area(), 14 * 5 + 4);

    patches.clear();
    for (std::size_t i = 0; i < PiecePatches::most; ++i)
        ASSERT_TRUE(patches.add({ 10.0 * double(i), 0, 5, 5 }));
    EXPECT_FALSE(patches.add({ 0, 20, 5, 5 }));
    EXPECT_EQ(patches.size(), PiecePatches::most);
    EXPECT_TRUE(patches.add({ 4, 4, 8, 1 })) << "one that merges still fits";
}

// Closing over a list's pieces grows each patch until every piece that meets
// one lies inside one: through a chain of overlapping pieces, and over a
// one-piece call that crosses the patch, but never into pieces apart.
TEST(PiecePatches, CloseTakesInEveryPieceThatMeetsAPatch)
{
    testing_support::NullCanvas measurer;
    gfx::DrawList list;
    list.reset(measurer);
    // Cells in a row with gaps, then two that overlap their neighbours.
    const Rect cells[] { { 0, 0, 8, 8 }, { 12, 0, 8, 8 }, { 24, 0, 8, 8 }, { 0, 20, 8, 8 }, { 6, 20, 8, 8 },
        { 12, 20, 8, 8 } };
    const std::uint8_t colourOf[] { 0, 0, 0, 0, 0, 0 };
    const gfx::Color colours[] { gfx::Color::white() };
    list.fillCells(cells, 1, colourOf, colours);
    list.fillRect({ 40, 0, 4, 40 }); // one piece, far from the cells

    struct Case {
        const char* name;
        Rect seed;
        std::vector<Rect> held;
        std::vector<Rect> apart;
    };
    const std::vector<Case> cases {
        { "one cell", toPixels(list.pieceInk(0, 1)), { cells[1] }, { cells[0], cells[2] } },
        { "a chain", toPixels(list.pieceInk(0, 3)), { cells[3], cells[4], cells[5] }, { cells[0], cells[1] } },
        { "across the tall rect", { 38, 10, 10, 2 }, { { 40, 0, 4, 40 } }, { cells[2] } },
    };
    for (const Case& c : cases) {
        PiecePatches patches;
        ASSERT_TRUE(patches.add(c.seed));
        ASSERT_TRUE(patches.close(list, 0, toPixels)) << c.name;
        EXPECT_TRUE(holdsAll(patches, c.held)) << c.name;
        for (const Rect& r : c.apart)
            EXPECT_FALSE(patches.meets(r)) << c.name;
        // Closed: no piece meets a patch without lying in one.
        for (std::size_t i = 0; i < list.size(); ++i)
            for (const Rect& ink : list.pieceInks(i)) {
                if (patches.meets(ink)) {
                    EXPECT_TRUE(holdsAll(patches, { toPixels(ink) })) << c.name;
                }
            }
    }
}
