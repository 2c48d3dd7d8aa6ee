/*
 * Checks the random text that imitates telemetry: single values, the parameter map, token filling
 * and finished log lines. Values are drawn thousands of times from fixed seeds and held to a
 * pattern and a numeric range, while rare variants are counted against their expected share. The
 * map's values are what replaces the tokens in a line, so they are checked for stray braces too.
 */
#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace glimmer;
namespace FT = FakeTelemetry;

TEST(FakeTelemetry, BlobsCodesStampsAndCoordinatesHaveTheirShapes)
{
    RandomSource random(1);
    EXPECT_EQ(FT::hexBlob(random, 0), "");
    // The pattern limits just the number of digits, so 999 degrees would match. The numeric check
    // below sets the real limits.
    const std::regex coord(R"(-?\d{1,3}\.\d{7}, -?\d{1,3}\.\d{7})");
    const std::regex stamp(R"((\d\d):[0-5]\d:[0-5]\d:\d\d)");
    const std::regex hex8("[0-9A-F]{8}"), triple("[A-Z]{3}");
    for (int i = 0; i < 2000; ++i) {
        EXPECT_TRUE(std::regex_match(FT::hexBlob(random, 8), hex8));
        EXPECT_TRUE(std::regex_match(FT::tripleCode(random), triple));
        std::string c = FT::coordinate(random);
        ASSERT_TRUE(std::regex_match(c, coord)) << c;
        // `stod` stops at the comma, so the first call reads the latitude. The longitude starts
        // two characters after the comma's position.
        double lat = std::stod(c), lon = std::stod(c.substr(c.find(", ") + 2));
        EXPECT_TRUE(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) << c;
        std::string t = FT::timestamp(random);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(t, m, stamp)) << t;
        // The pattern accepts any two digits for the hour, so its range is checked here.
        EXPECT_LE(std::stoi(m[1]), 23);
    }
}

TEST(FakeTelemetry, ParamsCoverEighteenKeysInTheirRanges)
{
    RandomSource random(2);
    const std::regex number("[1-9]\\d*"), freq(R"((1\d\d|200)\.\d\d)"), hex8("[0-9A-F]{8}"), hex6("[0-9A-F]{6}");
    for (int i = 0; i < 3000; ++i) {
        auto p = FT::randomParams(random);
        ASSERT_EQ(p.size(), 18u);
        // `p[key]` would insert an empty string for a missing key, which then fails the pattern.
        // The pattern also refuses signs and leading zeros.
        auto inRange = [&](const char* key, int lo, int hi) {
            const std::string& v = p[key];
            EXPECT_TRUE(std::regex_match(v, number)) << key << "=" << v;
            int n = std::stoi(v);
            EXPECT_TRUE(n >= lo && n <= hi) << key << "=" << v;
        };
        inRange("PCT", 12, 99);
        inRange("TEMP", 28, 97);
        inRange("PRESS", 40, 180);
        inRange("MS", 4, 120);
        EXPECT_TRUE(std::regex_match(p["FREQ"], freq)) << p["FREQ"];
        EXPECT_TRUE(std::regex_match(p["HEX"], hex8));
        EXPECT_TRUE(std::regex_match(p["HEX2"], hex6));
        // A brace in a value would look like an unfilled token once it was put into a line.
        for (const auto& [key, value] : p)
            EXPECT_EQ(value.find_first_of("{}"), std::string::npos) << key;
    }
}

TEST(FakeTelemetry, NetworkVariantSwitchesThreeKeysTogetherAboutOnceIn31)
{
    RandomSource random(3);
    const std::regex realmShape("NET-[A-Z]{3}"), gatewayShape(R"(gw-[0-9a-z]{4}\.local)");
    int network = 0;
    const int draws = 31000;
    for (int i = 0; i < draws; ++i) {
        auto p = FT::randomParams(random);
        bool relay = p["TARGET"] == FT::networkRelayHost;
        bool realm = p["REALM"] == FT::networkDomain;
        bool gateway = p["GATEWAY"] == FT::networkGatewayHostLower;
        // The three keys must switch together; a mix of network and ordinary values is a failure.
        ASSERT_TRUE(relay == realm && realm == gateway) << p["TARGET"] << " " << p["REALM"] << " " << p["GATEWAY"];
        if (relay) {
            ++network;
        } else {
            EXPECT_TRUE(std::regex_match(p["REALM"], realmShape)) << p["REALM"];
            EXPECT_TRUE(std::regex_match(p["GATEWAY"], gatewayShape)) << p["GATEWAY"];
        }
    }
    // 31000 draws at one in 31 give about 1000, with a standard deviation near 31, so the limits
    // leave ample room.
    EXPECT_GT(network, 800);
    EXPECT_LT(network, 1200);
}

TEST(FakeTelemetry, FillReplacesKnownTokensOnly)
{
    // Token names match by exact case, and unknown or unclosed tokens stay as they are. In
    // "{{CODE}}" just the inner pair is replaced, which leaves "{A7F2}".
    ScenarioParams p { { "ARRAY", "PWR_BUS" }, { "HEX", "0123ABCD" }, { "CODE", "A7F2" } };
    struct Case {
        const char* text;
        const char* filled;
    } cases[] {
        { "> {ARRAY} CHECKSUM {HEX}", "> PWR_BUS CHECKSUM 0123ABCD" },
        { "{CODE}/{CODE}", "A7F2/A7F2" },
        { "> {NOPE} and {code}", "> {NOPE} and {code}" },
        { "no braces at all", "no braces at all" },
        { "{{CODE}}", "{A7F2}" },
        { "open {CODE", "open {CODE" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FT::fill(c.text, p), c.filled) << c.text;
}

TEST(FakeTelemetry, AmbientLinesAreFilledAndNetworkLinesRare)
{
    RandomSource random(4);
    const int draws = 75000;
    int network = 0;
    std::set<std::string> networkLines;
    for (int i = 0; i < draws; ++i) {
        std::string line = FT::ambientLogLine(random);
        // `rfind` with position 0 can match only at the start, so this tests the prefix.
        ASSERT_EQ(line.rfind("> ", 0), 0u) << line;
        ASSERT_EQ(line.find_first_of("{}"), std::string::npos) << line;
        if (line.find("deckops.internal") != std::string::npos || line.find("DECKOPS.INTERNAL") != std::string::npos) {
            ++network;
            // Cuts a trailing " //" remark so that equal lines collapse into one. Starting at 20
            // skips the separator inside the line itself, which "> ROUTE ACTIVE //" has at index
            // 14.
            networkLines.insert(line.substr(0, line.find(" //", 20)));
        }
    }
    EXPECT_GT(network, 750);
    EXPECT_LT(network, 1250);
    // Equality demands that each of the four lines turns up and that no other does.
    EXPECT_EQ(networkLines,
        (std::set<std::string> { "> ROUTE ACTIVE // GW-EDGE-01.DECKOPS.INTERNAL",
            "> BACKBONE ORIGIN: node-17.deckops.internal", "> REALM SYNC // DECKOPS.INTERNAL [VALID]",
            "> PEER DAEMON: core-02.deckops.internal" }));
}
