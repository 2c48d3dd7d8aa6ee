/*
 * Pins the generator's exact numbers, so a change to its arithmetic, its seeding or the number of
 * draws it takes breaks a test. Some tests compare with literal values; others step a second
 * generator with the same seed beside the first and compare outputs or the public state, where
 * equal states show that both have consumed equally many raw draws.
 */
#include "Layout/SeededGenerator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using namespace glimmer;

TEST(SeededGenerator, MatchesPublishedSplitMix64Outputs)
{
    SeededGenerator g(1234567);
    for (std::uint64_t expected : { 6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
             4593380528125082431ull, 16408922859458223821ull })
        EXPECT_EQ(g.next(), expected);
}

TEST(SeededGenerator, SeedZeroRunsAsDeadBeef)
{
    SeededGenerator zero(0), deadBeef(0xDEADBEEF);
    // The swap happens in the constructor: the state is already 0xDEADBEEF before the first draw.
    EXPECT_EQ(zero.state, 0xDEADBEEFull);
    EXPECT_EQ(zero.next(), 0x4adfb90f68c9eb9bull);
    EXPECT_EQ(deadBeef.next(), 0x4adfb90f68c9eb9bull);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(zero.next(), deadBeef.next());
}

TEST(SeededGenerator, StateWrapsAtTheTopOfTheRange)
{
    SeededGenerator g(~std::uint64_t { 0 });
    g.next();
    // 2^64 - 1 plus the increment 0x9E3779B97F4A7C15 wraps modulo 2^64 to one less than the
    // increment.
    EXPECT_EQ(g.state, 0x9E3779B97F4A7C14ull);
}

TEST(SeededGenerator, ACopyReplaysTheSameSequence)
{
    SeededGenerator g(99);
    for (int i = 0; i < 7; ++i)
        g.next();
    SeededGenerator copy = g;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(g.next(std::uint64_t(i) + 1), copy.next(std::uint64_t(i) + 1));
}

TEST(SeededGenerator, BoundedDrawOfOneIsZeroAndStillConsumesADraw)
{
    SeededGenerator g(5), reference(5);
    EXPECT_EQ(g.next(1), 0u);
    reference.next();
    EXPECT_EQ(g.state, reference.state);
}

TEST(SeededGenerator, BoundedDrawRejectsTheBiasedZone)
{
    // With n = 2^63 + 1 about half of all products fall in the rejected zone.
    const std::uint64_t n = (std::uint64_t { 1 } << 63) + 1;
    struct Row {
        std::uint64_t seed;
        std::uint64_t value;
        int draws;
    };
    for (Row row : { Row { 1, 8955919645141445295ull, 3 }, Row { 2, 5452762862878174055ull, 1 } }) {
        SeededGenerator g(row.seed), reference(row.seed);
        EXPECT_EQ(g.next(n), row.value) << row.seed;
        // Seed 1 has two products rejected and takes the third, so the reference must step three
        // times to reach the same state; seed 2 succeeds at once.
        for (int i = 0; i < row.draws; ++i)
            reference.next();
        EXPECT_EQ(g.state, reference.state) << row.seed;
    }
}

TEST(SeededGenerator, BoundedDrawsStayBelowTheBound)
{
    SeededGenerator g(42);
    std::vector<std::uint64_t> firstTen;
    for (int i = 0; i < 5; ++i)
        firstTen.push_back(g.next(10));
    EXPECT_EQ(firstTen, (std::vector<std::uint64_t> { 7, 1, 2, 3, 0 }));
    for (std::uint64_t n : { 2ull, 3ull, 6ull, 7ull, 1000ull, ~0ull })
        for (int i = 0; i < 200; ++i)
            EXPECT_LT(g.next(n), n);
    SeededGenerator r(3);
    for (int i = 0; i < 200; ++i) {
        auto closed = r.inClosedRange(-2, 2);
        EXPECT_GE(closed, -2);
        EXPECT_LE(closed, 2);
        auto open = r.inRange(4, 6);
        EXPECT_GE(open, 4);
        EXPECT_LT(open, 6);
    }
}

TEST(SeededGenerator, ShuffleIsFrontToBackFisherYates)
{
    SeededGenerator g(42);
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    g.shuffle(v);
    // Element 0 is settled first: seed 42 draws 7 for bound 10, as in the test above, so the 7
    // from index 7 comes to the front.
    EXPECT_EQ(v, (std::vector<int> { 7, 2, 4, 5, 1, 9, 6, 3, 8, 0 }));

    // n - 1 draws, the first with bound n.
    SeededGenerator a(42), b(42);
    // Only the length of v matters here, not its already shuffled contents.
    a.shuffle(v);
    for (std::uint64_t bound = 10; bound > 1; --bound)
        b.next(bound);
    EXPECT_EQ(a.state, b.state);
}

TEST(SeededGenerator, ShufflingFewerThanTwoElementsDrawsNothing)
{
    SeededGenerator g(8);
    const std::uint64_t before = g.state;
    std::vector<int> none, one { 4 };
    g.shuffle(none);
    g.shuffle(one);
    EXPECT_EQ(g.state, before);
    EXPECT_EQ(one, std::vector<int> { 4 });
}
