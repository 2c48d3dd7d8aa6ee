/*
 * Checks that RandomSource repeats its sequence for a given seed, keeps its draws within the asked
 * range and shuffles without losing elements. The seeds are fixed, so a failure repeats on every
 * run.
 */
#include "Common/RandomSource.hpp"
#include "Layout/SeededGenerator.hpp"

#include <gtest/gtest.h>
#include <set>

using namespace glimmer;

TEST(RandomSource, SameSeedSameSequence)
{
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        auto x = a.next();
        EXPECT_EQ(x, b.next());
        // c draws on every pass, even once a difference is found, so all three sources stay at the
        // same position.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(RandomSource, DrawsStayInRange)
{
    RandomSource r(7);
    std::set<std::uint64_t> small;
    for (int i = 0; i < 5000; ++i) {
        auto v = r.below(6);
        ASSERT_LT(v, 6u);
        small.insert(v);
        double u = r.uniform(60, 120);
        ASSERT_GE(u, 60);
        ASSERT_LE(u, 120);
        auto k = r.uniformInt(-3, 3);
        ASSERT_GE(k, -3);
        ASSERT_LE(k, 3);
    }
    // 5000 draws from six values should hit each of them, so a missing one means that part of the
    // range is never reached.
    EXPECT_EQ(small.size(), 6u);
    // An empty range gives its only sensible value instead of dividing by zero or looping.
    EXPECT_EQ(r.below(0), 0u);
    EXPECT_EQ(r.uniform(5, 5), 5);
}

TEST(RandomSource, ShuffleKeepsElements)
{
    RandomSource r(1);
    std::vector<int> v { 1, 2, 3, 4, 5, 6, 7, 8 };
    r.shuffle(v);
    // The multiset ignores order but counts copies, so a lost or doubled element shows up.
    std::multiset<int> s(v.begin(), v.end());
    EXPECT_EQ(s, (std::multiset<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
}
