/*
 * Feeds several sets of frame times to the statistics and compares count, maximum and quantiles
 * with those taken from the sorted list.
 */
#include "App/FrameTimeStats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace glimmer;

TEST(FrameTimeStats, QuantilesMatchTheSortedTimesClosely)
{
    struct Case {
        const char* name;
        std::vector<double> times;
    };
    std::mt19937_64 random(7);
    std::vector<double> typical, spiky, tiny;
    std::lognormal_distribution<double> frame(std::log(4.0), 0.3);
    for (int i = 0; i < 5000; ++i)
        typical.push_back(frame(random));
    spiky = typical;
    for (int i = 0; i < 5000; i += 97)
        spiky[i] = 250 + i; // stalls
    for (int i = 0; i < 300; ++i)
        tiny.push_back(0.0005 + i * 1e-6); // below the lowest bin
    const Case cases[] = {
        { "typical", typical },
        { "spiky", spiky },
        { "tiny", tiny },
        { "one", { 3.25 } },
        { "twoValues", { 1.0, 9.0 } },
        { "allEqual", std::vector<double>(1000, 16.7) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimeStats stats;
        for (double t : c.times)
            stats.add(t);
        std::vector<double> sorted = c.times;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(stats.count(), sorted.size());
        EXPECT_EQ(stats.max(), sorted.back());
        for (double q : { 0.0, 0.5, 0.95, 0.99, 1.0 }) {
            // Picks the nearest rank: for 5000 times and q 0.95 it is 4749.05 + 0.5, cut to index
            // 4749; for two times and q 0.5 it is index 1, the larger.
            double exact = sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * (sorted.size() - 1) + 0.5))];
            // Allows 0.06 percent, but at least 0.001, which takes over below about 1.67.
            EXPECT_NEAR(stats.quantile(q), exact, std::max(exact * 0.0006, 1e-3)) << "q " << q;
        }
    }
    // With no times added there is no rank to pick, and the answer is 0.
    EXPECT_EQ(FrameTimeStats().quantile(0.5), 0);
}
