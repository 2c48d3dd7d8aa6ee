/*
 * Checks the JSON text built by a writer that works on a string owned by the caller and whose
 * calls chain. The writer places commas itself, escapes strings and keys, and turns numbers that
 * JSON cannot spell into 0. Members can also be written on their own and joined to an object
 * later.
 */
#include "App/JsonWriter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace glimmer;

TEST(JsonWriter, EscapesWhatJsonNeedsAndKeepsUtf8)
{
    // Control characters with no short escape get a four-digit one, as 0x1f does, while dashes and
    // arrows beyond ASCII stay as they are.
    struct Case {
        std::string in, out;
    } cases[] {
        { "> SYSTEM_OK \u2014 RESUME", "> SYSTEM_OK \u2014 RESUME" },
        { "> read PWR_BUS[A] \u2192 1F", "> read PWR_BUS[A] \u2192 1F" },
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "C:\\tmp", "C:\\\\tmp" },
        { "a\nb\tc\rd", "a\\nb\\tc\\rd" },
        { std::string("x\x01y\x1fz", 5), "x\\u0001y\\u001fz" },
        { "sed -i 's/FAULT/OK/'", "sed -i 's/FAULT/OK/'" },
    };
    for (const auto& c : cases) {
        std::string out;
        JsonWriter::appendEscaped(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(JsonWriter, NumbersAreAlwaysNumbers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // shortest is the fewest digits that read back as the same double, so 1e-7 survives there but
    // becomes 0.000 with three decimals.
    struct Case {
        double value;
        std::string shortest, threeDecimals;
    } cases[] {
        { 0.1, "0.1", "0.100" },
        { 1920, "1920", "1920.000" },
        { -2.5, "-2.5", "-2.500" },
        { 1e-7, "1e-07", "0.000" },
        { inf, "0", "0.000" },
        { -inf, "0", "0.000" },
        { nan, "0", "0.000" },
        { -nan, "0", "0.000" },
    };
    for (const auto& c : cases) {
        std::string s;
        JsonWriter(s).number(c.value);
        EXPECT_EQ(s, c.shortest) << c.value;
        s.clear();
        JsonWriter(s).fixed(c.value, 3);
        EXPECT_EQ(s, c.threeDecimals) << c.value;
    }
    std::string big;
    // The largest double has 309 digits before the point, so with 17 decimals it needs 327
    // characters; it must not switch to an exponent.
    JsonWriter(big).fixed(std::numeric_limits<double>::max(), 17);
    EXPECT_EQ(big.find_first_not_of("0123456789."), std::string::npos) << big;
}

TEST(JsonWriter, SeparatesMembersAndElementsAtEveryDepth)
{
    std::string s;
    JsonWriter w(s);
    w.beginObject().key("a").beginArray().endArray().key("b").beginArray();
    // Through a double this largest integer would round to 18446744073709551616, so it has to be
    // written as an integer.
    w.integer(-1).integer(std::numeric_limits<std::uint64_t>::max()).beginObject().endObject();
    w.beginArray().boolean(true).boolean(false).endArray().endArray();
    w.key("c\"").string("d").endObject();
    EXPECT_EQ(s, R"({"a":[],"b":[-1,18446744073709551615,{},[true,false]],"c\"":"d"})");
}

TEST(JsonWriter, MembersWrittenAheadJoinAnObject)
{
    std::string members;
    JsonWriter::membersOf(members).key("event").string("beat").key("n").integer(3);
    EXPECT_EQ(members, R"("event":"beat","n":3)");

    std::string line;
    JsonWriter(line).beginObject().key("t").fixed(1.5, 6).members(members).endObject();
    EXPECT_EQ(line, R"({"t":1.500000,"event":"beat","n":3})");
    line.clear();
    // The first member takes no comma, and the empty text adds none.
    JsonWriter(line).beginObject().members(members).members("").endObject();
    EXPECT_EQ(line, R"({"event":"beat","n":3})");
}

TEST(JsonWriter, NestingDeeperThanItTracksStaysInBounds)
{
    // Separators inside are not exact that deep, but every bracket is written
    // and nothing outside the writer is touched (the sanitizer run checks).
    std::string s;
    JsonWriter w(s);
    for (int i = 0; i < 40; ++i)
        w.beginArray();
    for (int i = 0; i < 40; ++i)
        w.endArray();
    // Each array holds at most one other, so no comma is due at any depth.
    EXPECT_EQ(s, std::string(40, '[') + std::string(40, ']'));
}
