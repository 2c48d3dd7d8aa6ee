/*
 * Checks the terminal lines that ScenarioNarrative produces for a category and beat, and the short
 * sets it offers for a quick fix. The expected strings are built from the same parameter map that
 * is passed in, so the tests pin the wording and the place of each parameter, not the random
 * values. Some tests compare whole lists with each other, which shows where categories or beats
 * share one.
 */
#include "Common/RandomSource.hpp"
#include "Scenarios/ScenarioNarrative.hpp"
#include "Text/FakeTelemetry.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace glimmer;

namespace {

ScenarioParams fixedParams()
{
    // A fixed seed gives the same parameters on each run, so a failure can be repeated.
    RandomSource random(3);
    return FakeTelemetry::randomParams(random);
}

} // namespace

TEST(ScenarioNarrative, ListsFollowTheTable)
{
    auto p = fixedParams();
    auto alertClear = ScenarioNarrative::lines(ScenarioCategory::alert, ScenarioBeat::clear, p);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(alertClear.size(), 3u);
    EXPECT_EQ(alertClear[0], "> tests PASS " + p["HEX"]);
    EXPECT_EQ(alertClear[1], "> ALERT CLEARED");

    auto security = ScenarioNarrative::lines(ScenarioCategory::security, ScenarioBeat::resolution, p);
    ASSERT_EQ(security.size(), 5u);
    EXPECT_EQ(security[0], "> ssh root@" + p["TARGET"] + " // tunnel");
    EXPECT_EQ(security[1], "> DUMP auth_db \u2192 /tmp/" + p["HEX"]);

    EXPECT_EQ(ScenarioNarrative::lines(ScenarioCategory::comms, ScenarioBeat::rising, p)[0],
        "> link_quality=" + p["PCT"] + "% \u2193");
    EXPECT_EQ(ScenarioNarrative::lines(ScenarioCategory::power, ScenarioBeat::peak, p)[0],
        "> !!! BREAKER_TRIP risk on " + p["SECTOR"]);
    EXPECT_EQ(ScenarioNarrative::lines(ScenarioCategory::sensors, ScenarioBeat::peak, p).size(), 3u);
}

TEST(ScenarioNarrative, OpsUsesOneListForRisingAndPeak)
{
    auto p = fixedParams();
    auto rising = ScenarioNarrative::lines(ScenarioCategory::ops, ScenarioBeat::rising, p);
    EXPECT_EQ(rising.size(), 4u);
    EXPECT_EQ(rising, ScenarioNarrative::lines(ScenarioCategory::ops, ScenarioBeat::peak, p));
    // Guards against the equality above passing merely because ops has one list for everything.
    EXPECT_NE(rising, ScenarioNarrative::lines(ScenarioCategory::ops, ScenarioBeat::resolution, p));
}

TEST(ScenarioNarrative, AnyOtherCategoryReadsTheAlertLists)
{
    auto p = fixedParams();
    // "Power" with a capital is not the power category, so name matching is case-sensitive and a
    // near miss falls back to the alert lists.
    for (auto beat : allScenarioBeats)
        for (const char* name : { "", "Power", "unknown" })
            EXPECT_EQ(ScenarioNarrative::lines(scenarioCategoryFromString(name), beat, p),
                ScenarioNarrative::lines(ScenarioCategory::alert, beat, p))
                << name << " " << toString(beat);
}

TEST(ScenarioNarrative, EveryLineIsFilledAndPrompted)
{
    auto p = fixedParams();
    for (auto category : allScenarioCategories)
        for (auto beat : allScenarioBeats)
            for (const auto& line : ScenarioNarrative::lines(category, beat, p)) {
                // Searching backwards from position 0 can match only at the very start, so this is
                // a prefix test.
                EXPECT_EQ(line.rfind("> ", 0), 0u) << line;
                // A brace left in a line means a placeholder had no matching parameter.
                EXPECT_EQ(line.find_first_of("{}"), std::string::npos) << line;
            }
}

TEST(ScenarioNarrative, QuickFixPicksOneOfFourSetsEachCall)
{
    auto p = fixedParams();
    // One source is shared by all 200 calls, so each call continues the sequence; making it inside
    // the loop would repeat the same pick.
    RandomSource random(5);
    std::set<std::string> firstLines;
    for (int i = 0; i < 200; ++i) {
        auto set = ScenarioNarrative::quickFix(ScenarioCategory::power, p, random);
        ASSERT_EQ(set.size(), 2u);
        firstLines.insert(set[0]);
        // Checks that a set's two lines stay together, using one of the four sets as the sample.
        if (set[0] == "> apply patch " + p["CODE"]) {
            EXPECT_EQ(set[1], "> OK \u2014 " + p["ARRAY"] + " restored");
        }
    }
    // Equality works both ways: each of the four sets must have turned up, and no fifth may exist.
    EXPECT_EQ(firstLines,
        (std::set<std::string> { "> apply patch " + p["CODE"], "> reset " + p["ARRAY"] + " --soft",
            "> ack alert " + p["CODE"], "> sync " + p["SECTOR"] }));
}
