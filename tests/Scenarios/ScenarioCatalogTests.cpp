/*
 * Holds an independent copy of the scenario table and checks the catalogue against it, then checks
 * rules that each story's texts must meet. The helpers feed the tests: beatLists gives one story's
 * four line lists in beat order, placeholders extracts the keys in braces and mentions looks for
 * colour words. Table and given lines are compared word for word, while length, capitals and word
 * choice are checked by rule, so a new story needs a table row, a new category count and texts
 * that fit the form. The last test passes the texts through FakeTelemetry and looks for leftover
 * braces.
 */
#include "Common/RandomSource.hpp"
#include "Scenarios/ScenarioCatalog.hpp"
#include "Text/FakeTelemetry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace glimmer;

namespace {

// Counted in characters as people see them: an em dash or an arrow is one.
std::size_t characters(const std::string& s)
{
    // Every UTF-8 character has exactly one byte that is not of the form 10xxxxxx, so counting
    // those bytes counts code points. "SECURE — THREAT CLEARED" has 25 bytes but counts as 23,
    // just within the banner limit. The mask works whether char is signed or not.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Keys are compared exactly, case included. A text using a new placeholder fails until its key is
// added here.
const std::set<std::string> knownKeys { "SECTOR", "CODE", "ARRAY", "TARGET", "OP", "WORD", "HEX", "HEX2", "TRIPLE",
    "COORD", "TIME", "PCT", "TEMP", "PRESS", "MS", "FREQ", "REALM", "GATEWAY" };

std::vector<std::string> placeholders(const std::string& s)
{
    std::vector<std::string> keys;
    // Group 1 is the key without its braces. An empty pair gives an empty key, which no entry of
    // knownKeys matches, while a lone brace gives no match at all and goes unnoticed here. The
    // regex is static because building one is slow and this runs for each text.
    static const std::regex token(R"(\{([^{}]*)\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), token); it != std::sregex_iterator(); ++it)
        keys.push_back((*it)[1]);
    return keys;
}

// Matched as case-sensitive substrings, not whole words: FAILOVER counts as FAIL and BYPASS as
// PASS. Pick line texts with this in mind, since a harmless word can trip a check.
const std::array<std::string_view, 7> dangerWords { "CRITICAL", "PANIC", "BREACH", "FATAL", "FAIL", "OVERLOAD", "!!!" };
const std::array<std::string_view, 7> successWords { "COMPLETE", "OK", "CLEARED", "SECURE", "PASS", "applied",
    "ONLINE" };

// N is deduced, so the two word lists may grow to different lengths.
template <std::size_t N> bool mentions(const std::string& s, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return s.find(w) != std::string::npos; });
}

// The order rising, peak, resolution, clear is relied on by the test that indexes the result with
// the first index of GivenLines::lines. The pointers lead into d, so d must outlive the returned
// vector.
std::vector<const std::vector<std::string>*> beatLists(const ScenarioDefinition& d)
{
    return { &d.risingLines, &d.peakLines, &d.resolutionLines, &d.clearLines };
}

struct CatalogueRow {
    const char* id;
    const char* title;
    const char* category;
    // Seconds for rising, peak, resolution and clear, in that order.
    std::array<double, 4> durations;
    const char* focus; // names, space separated
    const char* clearBanner;
};

// Row order matters, because row i is compared with catalogue entry i. The first 38 rows run
// category by category; those after them are mixed, so a new story cannot simply be filed under
// its category here unless the catalogue places it there too. The {KEY} parts are the raw
// templates, before any values are filled in.
const CatalogueRow catalogueTable[] {
    { "SystemAlertRepair", "SYSTEM ALERT {CODE}", "alert", { 4, 8, 10, 4 }, "banner terminal gauge",
        "ALERT CLEARED — {CODE}" },
    { "CascadeFailureContain", "CASCADE FAULT {SECTOR}", "alert", { 5, 9, 12, 4 }, "arrays statusGrid terminal",
        "CONTAINMENT SUCCESS" },
    { "MemoryLeakPurge", "MEM LEAK {HEX2}", "alert", { 3, 7, 9, 3 }, "bars terminal gauge", "MEMORY STABILIZED" },
    { "KernelPanicRecover", "KERNEL EVENT {CODE}", "alert", { 4, 10, 11, 5 }, "terminal banner statusGrid",
        "KERNEL RECOVERED" },
    { "SensorDesyncRecal", "SENSOR DESYNC {SECTOR}", "alert", { 4, 7, 10, 4 }, "radar waveform terminal",
        "SENSORS RECALIBRATED" },
    { "ClockDriftCorrect", "CLOCK DRIFT {MS}ms", "alert", { 3, 6, 8, 3 }, "gauge terminal arrays", "TIMEBASE LOCKED" },
    { "ArrayParityRebuild", "PARITY {ARRAY}", "alert", { 4, 8, 14, 4 }, "arrays bars terminal", "PARITY REBUILT" },
    { "ThermalThrottleRecover", "THERMAL {TEMP}C", "alert", { 3, 8, 10, 4 }, "gauge bars banner", "COOLING NOMINAL" },
    { "IntrusionCounter", "INTRUSION {CODE}", "security", { 4, 9, 11, 4 }, "banner statusGrid terminal",
        "SECURE — THREAT CLEARED" },
    { "FirewallBreachSeal", "FW BREACH {SECTOR}", "security", { 3, 8, 10, 3 }, "statusGrid terminal scanMap",
        "FIREWALL RESTORED" },
    { "AuthStormQuarantine", "AUTH STORM", "security", { 3, 7, 9, 3 }, "bars terminal banner", "AUTH STABILIZED" },
    { "SpoofSignalReject", "SPOOF {TARGET}", "security", { 4, 8, 9, 4 }, "radar waveform terminal", "SPOOF REJECTED" },
    { "KeyRotationEmergency", "KEY ROTATE {CODE}", "security", { 3, 6, 12, 4 }, "terminal arrays statusGrid",
        "KEYS ROTATED" },
    { "DarkNetProbeTrace", "PROBE TRACE {HEX2}", "security", { 5, 9, 10, 4 }, "scanMap terminal radar",
        "PROBE TRACED" },
    { "PowerOverload", "POWER OVERLOAD", "power", { 3, 8, 11, 4 }, "gauge bars banner", "POWER STABILIZED" },
    { "CoolantLoopRestore", "COOLANT LOOP", "power", { 4, 7, 10, 4 }, "gauge waveform terminal", "COOLANT RESTORED" },
    { "ReactorStabilize", "CORE STABILIZE", "power", { 5, 10, 12, 5 }, "waveform gauge banner", "CORE STABILIZED" },
    { "BatteryFailover", "BATTERY FAILOVER", "power", { 3, 6, 9, 3 }, "bars statusGrid terminal", "POWER FEED OK" },
    { "PowerBusReroute", "PWR REROUTE {SECTOR}", "power", { 4, 7, 10, 3 }, "scanMap arrays terminal", "PWR REROUTED" },
    { "VibrationDamperAlign", "VIBE ALIGN", "power", { 4, 8, 9, 4 }, "gauge waveform terminal", "DAMPERS ALIGNED" },
    { "SensorSweepLock", "SWEEP LOCK {TARGET}", "sensors", { 5, 8, 8, 4 }, "radar scanMap terminal", "TRACK COMPLETE" },
    { "LongRangeContactClassify", "CONTACT {TARGET}", "sensors", { 4, 9, 10, 4 }, "radar terminal statusGrid",
        "CONTACT CLASSIFIED" },
    { "GhostSignalDetect", "GHOST SIGNAL", "sensors", { 5, 9, 9, 4 }, "waveform radar banner", "SIGNAL TRACKED" },
    { "HostileTrackAbort", "TRACK ABORT {CODE}", "sensors", { 3, 7, 8, 3 }, "scanMap banner terminal",
        "THREAT CLEARED" },
    { "SensorHazardAvoid", "SENSOR HAZARD {SECTOR}", "sensors", { 4, 8, 9, 4 }, "scanMap gauge terminal",
        "PATH CLEAR" },
    { "TopoMapRebuild", "TOPOLOGY MAP {SECTOR}", "sensors", { 5, 6, 12, 4 }, "scanMap bars terminal", "MAP COMPLETE" },
    { "CommsDropRestore", "COMMS DROP", "comms", { 3, 8, 10, 4 }, "waveform terminal banner", "COMMS RESTORED" },
    { "ChannelNoiseFilter", "NOISE FILTER", "comms", { 4, 7, 9, 3 }, "waveform bars terminal", "CHANNEL CLEAN" },
    { "PacketStormThrottle", "PACKET STORM", "comms", { 3, 7, 9, 3 }, "bars statusGrid terminal", "TRAFFIC NORMAL" },
    { "DisplayBufferFlush", "DISPLAY BUFFER", "comms", { 3, 6, 10, 3 }, "arrays terminal gauge", "BUFFERS FLUSHED" },
    { "ArchiveIndexRebuild", "ARCHIVE INDEX", "comms", { 4, 5, 14, 3 }, "bars terminal arrays", "INDEX REBUILT" },
    { "TelemetryGapFill", "TELEMETRY GAP", "comms", { 3, 7, 9, 3 }, "waveform terminal scanMap", "TELEMETRY FILLED" },
    { "ZoneScanComplete", "ZONE SCAN {SECTOR}", "ops", { 5, 6, 12, 4 }, "radar scanMap terminal", "SCAN COMPLETE" },
    { "AccessClampCycle", "ACCESS CLAMP", "ops", { 4, 7, 9, 3 }, "gauge statusGrid terminal", "ACCESS SECURE" },
    { "LifeSupportRecycle", "LIFE SUPPORT", "ops", { 4, 7, 10, 4 }, "gauge bars terminal", "ATMO NOMINAL" },
    { "LoadingBayDepressWarn", "LOADING BAY", "ops", { 3, 8, 9, 4 }, "banner statusGrid terminal", "BAY SECURE" },
    { "CargoManifestAudit", "CARGO AUDIT", "ops", { 4, 5, 11, 3 }, "arrays terminal statusGrid", "AUDIT PASSED" },
    { "ScheduleConflictResolve", "SCHED CONFLICT", "ops", { 3, 6, 9, 3 }, "terminal statusGrid bars",
        "SCHEDULE CLEAR" },
    { "PowerSurgeEvent", "POWER SURGE {SECTOR}", "power", { 3, 7, 9, 3 }, "bars gauge terminal", "SURGE CLEARED" },
    { "PowerDrainCascade", "POWER DRAIN {ARRAY}", "power", { 4, 8, 10, 4 }, "gauge bars progressLadder",
        "DRAIN STOPPED" },
    { "GeneratorFailure", "GENERATOR FAULT {CODE}", "power", { 4, 9, 11, 4 }, "gauge terminal arrays",
        "GEN FAILOVER OK" },
    { "CoreOverheat", "CORE OVERHEAT {TEMP}C", "power", { 3, 9, 11, 4 }, "gauge waveform banner", "CORE COOLED" },
    { "CoolingFailure", "COOLING FAIL {SECTOR}", "power", { 3, 8, 10, 3 }, "gauge bars terminal", "COOLING RESTORED" },
    { "PressureOverload", "PRESSURE {PRESS}kPa", "ops", { 3, 7, 9, 3 }, "gauge statusGrid terminal",
        "PRESSURE NORMAL" },
    { "DoorlockFailure", "DOORLOCK FAULT {CODE}", "ops", { 3, 8, 9, 3 }, "statusGrid gauge terminal",
        "DOORLOCK SECURE" },
    { "DoorlockStuck", "DOORLOCK STUCK {SECTOR}", "ops", { 4, 7, 10, 3 }, "statusGrid terminal ledGrid",
        "LOCK RELEASED" },
    { "VirusIntrusion", "VIRUS SIG {HEX2}", "security", { 4, 9, 12, 4 }, "terminal statusGrid banner", "VIRUS PURGED" },
    { "RootkitHunt", "ROOTKIT HUNT {CODE}", "security", { 5, 8, 11, 4 }, "terminal letterRing statusGrid",
        "ROOTKIT CLEARED" },
    { "CipherBreakAttempt", "CIPHER ATTACK {HEX}", "security", { 4, 8, 10, 3 }, "letterRing terminal bars",
        "CIPHER SECURE" },
    { "MemoryCorrupt", "MEM CORRUPT {HEX}", "alert", { 3, 8, 11, 4 }, "arrays terminal bars", "MEMORY CLEAN" },
    { "DiskFailure", "DISK FAIL {ARRAY}", "alert", { 4, 8, 12, 4 }, "arrays bars terminal", "DISK REBUILT" },
    { "CoolantConduitLeak", "COOLANT LEAK {SECTOR}", "power", { 4, 9, 10, 4 }, "waveform gauge scanMap",
        "CONDUIT SEALED" },
    { "IsolationMountGlitch", "MOUNT GLITCH", "ops", { 3, 7, 9, 3 }, "gauge waveform terminal", "MOUNTS STABLE" },
    { "FramebufferDesync", "FRAMEBUFFER DESYNC", "comms", { 3, 6, 10, 3 }, "arrays waveform terminal",
        "OUTPUT SYNCED" },
    { "CraneBeamFault", "CRANE FAULT {CODE}", "ops", { 4, 7, 9, 3 }, "gauge scanMap terminal", "CRANE LOCKED" },
};

struct GivenLines {
    const char* id;
    // First index is the beat in beatLists order, second the line within it.
    const char* lines[4][2];
};

// Being listed here has a second effect: LinesCarryTheWordsOfTheirBeat exempts these stories from
// part of its word rules. They need it, as IntrusionCounter's peak lines, for one, hold no danger
// word and SensorSweepLock's clear lines no success word.
const GivenLines givenLines[] {
    { "SystemAlertRepair",
        { { "> ANOMALY DETECTED IN {ARRAY}", "> ALERT CODE {CODE} RAISED" },
            { "> CRITICAL: {WORD} FAULT", "> MANUAL OVERRIDE LOCKED" },
            { "> AUTO-REPAIR ENGAGED", "> PATCH {HEX} APPLYING" },
            { "> REPAIR COMPLETE", "> ALERT {CODE} CLEARED" } } },
    { "IntrusionCounter",
        { { "> UNAUTH ACCESS ATTEMPT", "> SOURCE {HEX}" }, { "> INTRUSION IN PROGRESS", "> LOCKOUT CASCADE" },
            { "> QUARANTINE NODE {TRIPLE}", "> KEYS ROTATING" }, { "> THREAT NEUTRALIZED", "> PERIMETER SECURE" } } },
    { "PowerOverload",
        { { "> POWER DRAW SPIKE", "> BUS {ARRAY} HOT" }, { "> OVERLOAD CRITICAL", "> BREAKER TRIP RISK" },
            { "> LOAD SHEDDING", "> REROUTE PWR BUS" }, { "> POWER NOMINAL", "> BREAKERS RESET" } } },
    { "SensorSweepLock",
        { { "> LONG RANGE SWEEP", "> CONTACT CANDIDATE" }, { "> TARGET LOCK {TARGET}", "> TRACKING SOLUTION" },
            { "> CLASSIFYING...", "> ID CONFIDENCE {PCT}%" }, { "> LOCK RELEASED", "> TRACK ARCHIVED" } } },
    { "CommsDropRestore",
        { { "> SIGNAL STRENGTH DROP", "> PACKET LOSS {PCT}%" }, { "> LINK DOWN", "> RETRIES EXHAUSTING" },
            { "> RECONNECT ATTEMPT", "> RE-KEY ENCRYPTION" }, { "> LINK RESTORED", "> ENCRYPTION OK" } } },
    { "ZoneScanComplete",
        { { "> INITIATING ZONE SCAN", "> {SECTOR} QUEUED" }, { "> DEEP SCAN ACTIVE", "> ANOMALIES {PCT}" },
            { "> CATALOGING HITS", "> TAGGING {TRIPLE}" }, { "> SCAN COMPLETE", "> REPORT FILED" } } },
};

} // namespace

TEST(ScenarioCatalog, HoldsTheTableInOrder)
{
    const auto& all = ScenarioCatalog::all();
    // Fatal on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(all.size(), std::size(catalogueTable));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& d = all[i];
        const auto& row = catalogueTable[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(d.id, row.id);
        EXPECT_EQ(d.title, row.title);
        EXPECT_EQ(toString(d.category), row.category);
        EXPECT_EQ(d.beatDurations, row.durations);
        // Joining the names with single spaces lets one string comparison check the widgets and
        // their order.
        std::string focus;
        for (auto f : d.focusWidgets)
            focus += (focus.empty() ? "" : " ") + std::string(toString(f));
        EXPECT_EQ(focus, row.focus);
        EXPECT_EQ(d.clearBanner, row.clearBanner);
    }
    // The position is fixed apart from the table, so moving stories in both lists alike can still
    // fail here.
    EXPECT_EQ(all[38].id, "PowerSurgeEvent");
}

TEST(ScenarioCatalog, KeepsTheGivenLinesWordForWord)
{
    for (const auto& given : givenLines) {
        const ScenarioDefinition* d = ScenarioCatalog::definition(given.id);
        ASSERT_NE(d, nullptr) << given.id;
        auto lists = beatLists(*d);
        // Both sides are whole vectors, so an extra or missing line fails as well as a changed
        // one.
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_EQ(*lists[b], (std::vector<std::string> { given.lines[b][0], given.lines[b][1] })) << given.id;
    }
}

TEST(ScenarioCatalog, LooksUpByExactId)
{
    const ScenarioDefinition* d = ScenarioCatalog::definition("SystemAlertRepair");
    ASSERT_NE(d, nullptr);
    // Compares addresses, not contents: the lookup must hand out the catalogue's own entry, and
    // all() must refer to the same storage on each call.
    EXPECT_EQ(d, &ScenarioCatalog::all().front());
    EXPECT_EQ(d->beatDurations, (std::array<double, 4> { 4, 8, 10, 4 }));
    EXPECT_EQ(ScenarioCatalog::definition("systemalertrepair"), nullptr);
    EXPECT_EQ(ScenarioCatalog::definition(""), nullptr);
}

TEST(ScenarioCatalog, CountsPerCategoryAndUniqueIds)
{
    std::map<std::string, int> perCategory;
    std::set<std::string> ids;
    for (const auto& d : ScenarioCatalog::all()) {
        ++perCategory[std::string(toString(d.category))];
        EXPECT_TRUE(ids.insert(d.id).second) << "duplicate " << d.id;
    }
    // The counts add up to the 55 table rows. Comparing whole maps also catches a category name
    // outside these six, so adding a story means raising its category's number.
    EXPECT_EQ(perCategory,
        (std::map<std::string, int> {
            { "alert", 10 }, { "security", 9 }, { "power", 12 }, { "sensors", 6 }, { "comms", 7 }, { "ops", 11 } }));
}

TEST(ScenarioCatalog, EveryStoryFollowsTheForm)
{
    // Lower case only in the units; everything else is capitals.
    static const std::regex lowerCaseAllowed(R"(kPa|ms|/s|\dm\b|\dk\b)");
    for (const auto& d : ScenarioCatalog::all()) {
        SCOPED_TRACE(d.id);
        EXPECT_EQ(d.focusWidgets.size(), 3u);
        // Measured on the template with the key and braces counted as they stand, not on the
        // filled text: DOORLOCK STUCK {SECTOR} comes to exactly 23.
        EXPECT_LE(characters(d.title), 23u);
        EXPECT_LE(characters(d.clearBanner), 23u);
        for (const auto* text : { &d.id, &d.title, &d.clearBanner })
            for (const auto& key : placeholders(*text))
                EXPECT_TRUE(knownKeys.count(key)) << *text;
        for (const auto* list : beatLists(d)) {
            ASSERT_EQ(list->size(), 2u);
            for (const auto& line : *list) {
                SCOPED_TRACE(line);
                // With start position 0, rfind can only match at the very beginning, so this is a
                // prefix test that does not search the rest of the line.
                EXPECT_EQ(line.rfind("> ", 0), 0u);
                EXPECT_LE(characters(line), 34u);
                for (const auto& key : placeholders(line))
                    EXPECT_TRUE(knownKeys.count(key)) << key;
                // A placeholder becomes the digit 0 rather than nothing, because the unit pattern
                // wants a digit before m or k: a key followed by k turns into 0k, which the next
                // step then removes. The order of the two replacements therefore matters.
                std::string bare = std::regex_replace(line, std::regex(R"(\{[A-Z0-9]+\})"), "0");
                bare = std::regex_replace(bare, lowerCaseAllowed, "");
                // Only a to z counts as lower case, so the bytes of dashes and arrows pass.
                EXPECT_TRUE(std::none_of(bare.begin(), bare.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
            }
        }
    }
}

// The terminal colours a line by its words: crises should read red, the
// confirmation green, and nothing turn green before the story is over.
TEST(ScenarioCatalog, LinesCarryTheWordsOfTheirBeat)
{
    std::set<std::string> given;
    for (const auto& g : givenLines)
        given.insert(g.id);
    for (const auto& d : ScenarioCatalog::all()) {
        SCOPED_TRACE(d.id);
        // This rule binds the given stories too, so it stands before the skip below.
        for (const auto* list : { &d.risingLines, &d.resolutionLines })
            for (const auto& line : *list)
                EXPECT_FALSE(mentions(line, successWords)) << line;
        if (given.count(d.id))
            continue;
        // One alarming line of the two is enough at the peak, whereas below each clear line needs
        // a success word of its own.
        EXPECT_TRUE(std::any_of(
            d.peakLines.begin(), d.peakLines.end(), [](const std::string& l) { return mentions(l, dangerWords); }));
        for (const auto& line : d.risingLines)
            EXPECT_FALSE(mentions(line, dangerWords)) << line;
        for (const auto& line : d.clearLines) {
            EXPECT_TRUE(mentions(line, successWords)) << line;
            // A line can hold both kinds: POWER FAILOVER OK would pass the check above and fail
            // here through FAIL.
            EXPECT_FALSE(mentions(line, dangerWords)) << line;
        }
    }
}

TEST(ScenarioCatalog, FilledTextsLeaveNoBraces)
{
    RandomSource random(11);
    // One set of values serves all the texts, and the fixed seed makes a failure repeatable.
    auto params = FakeTelemetry::randomParams(random);
    for (const auto& d : ScenarioCatalog::all()) {
        EXPECT_EQ(FakeTelemetry::fill(d.title, params).find('{'), std::string::npos) << d.id;
        EXPECT_EQ(FakeTelemetry::fill(d.clearBanner, params).find('{'), std::string::npos) << d.id;
        // Lines are searched for either brace, so a stray closing one is found as well.
        for (const auto* list : beatLists(d))
            for (const auto& line : *list)
                EXPECT_EQ(FakeTelemetry::fill(line, params).find_first_of("{}"), std::string::npos) << line;
    }
}
