#include "Engine/InkPatches.hpp"

#include "Gfx/RectOps.hpp"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using gfx::Rect;
using glimmer::InkPatches;

namespace {

struct PatchCase {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> expected; // in any order
};

class InkPatchesCases : public ::testing::TestWithParam<PatchCase> { };

} // namespace

TEST_P(InkPatchesCases, KeepFewRectsThatNeverOverlap)
{
    const PatchCase& c = GetParam();
    InkPatches patches;
    for (const Rect& r : c.added)
        patches.add(r);
    ASSERT_EQ(patches.size(), c.expected.size()) << c.name;
    for (const Rect& e : c.expected) {
        bool found = false;
        for (const Rect& p : patches)
            found = found || p == e;
        EXPECT_TRUE(found) << c.name << ": " << e.x << "," << e.y << " " << e.width << "x" << e.height;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, InkPatchesCases,
    ::testing::Values(PatchCase { "empty", { {}, { 5, 5, 0, 3 } }, {} },
        PatchCase { "ringAndLabel", { { 40, 30, 60, 60 }, { 45, 35, 20, 20 }, { 8, 5, 140, 12 } },
            { { 40, 30, 60, 60 }, { 8, 5, 140, 12 } } },
        // Touching edges share no pixel, so they stay apart.
        PatchCase { "touching", { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } }, { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } } },
        // A rect across two joins all three, and the last one's slot is reused.
        PatchCase { "bridge", { { 0, 0, 10, 10 }, { 50, 0, 10, 10 }, { 100, 100, 5, 5 }, { 5, 2, 50, 2 } },
            { { 0, 0, 60, 10 }, { 100, 100, 5, 5 } } },
        // A fifth goes to the one it grows least, here the nearest.
        PatchCase { "full",
            { { 0, 0, 10, 10 }, { 100, 0, 10, 10 }, { 0, 100, 10, 10 }, { 100, 100, 10, 10 }, { 100, 115, 10, 5 } },
            { { 0, 0, 10, 10 }, { 100, 0, 10, 10 }, { 0, 100, 10, 10 }, { 100, 100, 10, 20 } } }),
    [](const auto& p) { return std::string(p.param.name); });

// However many rects come, in whatever order, the few kept cover each of
// them, never overlap, and never reach past the one rect around them all.
TEST(InkPatches, CoverEveryRectAddedAndNoMore)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 300), size(0.5, 40);
    for (int round = 0; round < 200; ++round) {
        InkPatches patches;
        std::vector<Rect> added;
        Rect around;
        for (int i = 0, n = 1 + round % 30; i < n; ++i) {
            Rect r { at(random), at(random), size(random), size(random) };
            added.push_back(r);
            around = gfx::unite(around, r);
            patches.add(r);
        }
        ASSERT_LE(patches.size(), InkPatches::most);
        for (const Rect& r : added) {
            // Covered by the union of the patches: each corner cell lies in one.
            for (double fx : { 0.01, 0.5, 0.99 })
                for (double fy : { 0.01, 0.5, 0.99 }) {
                    double x = r.x + fx * r.width, y = r.y + fy * r.height;
                    bool inside = false;
                    for (const Rect& p : patches)
                        inside = inside || (x >= p.minX() && x <= p.maxX() && y >= p.minY() && y <= p.maxY());
                    ASSERT_TRUE(inside) << "round " << round;
                }
        }
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const Rect& p = patches[i];
            constexpr double slack = 1e-9;
            EXPECT_TRUE(p.minX() >= around.minX() - slack && p.maxX() <= around.maxX() + slack
                && p.minY() >= around.minY() - slack && p.maxY() <= around.maxY() + slack)
                << "round " << round;
            for (std::size_t j = i + 1; j < patches.size(); ++j)
                EXPECT_FALSE(patches[i].intersects(patches[j])) << "round " << round;
        }
    }
}
