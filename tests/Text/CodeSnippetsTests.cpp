/*
 * Pins the code listings and the ways they are cut, extended and chosen. A shared table links each
 * listing to its language, categories, first line and length, and several tests walk it to fetch
 * blocks and check their ends, placeholders and brief forms. Other tests compare chosen listings
 * word for word, count random language draws and parse names back. Random tests use fixed seeds,
 * so a run repeats exactly.
 */
#include "Common/RandomSource.hpp"
#include "Text/CodeSnippets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace glimmer;
using namespace glimmer::CodeSnippets;

namespace {

// Copies the views into owned strings, so a block compares directly with a vector of expected
// strings.
std::vector<std::string> lines(std::span<const std::string_view> block) { return { block.begin(), block.end() }; }

// One listing and the ways to reach it. The letter labels failures and also picks out the listings
// that some tests treat as exceptions.
struct ListingRow {
    char name;
    Language language;
    // Must not be empty: the tests that visit a listing once take the first entry. That entry
    // should be a plain category name, with near-misses placed after it.
    std::vector<std::string> categories;
    std::size_t lineCount;
    std::string firstLine;
};

// Every listing, with category names that must reach it (names are read
// exactly, so near-misses fall through to the generic listing).
const std::vector<ListingRow>& listingTable()
{
    // Built on the first call and shared by the tests after that. The near-misses include "Power"
    // under C and "alert " with a trailing space under H, neither of which may reach the power and
    // alert listing.
    static const std::vector<ListingRow> rows {
        { 'A', Language::indentScript, { "power", "alert" }, 11,
            R"(def restore_pwr_bus(bus="{ARRAY}", code="{CODE}"):)" },
        { 'B', Language::indentScript, { "security" }, 10, R"(def quarantine_intrusion(src="{TARGET}"):)" },
        { 'C', Language::indentScript, { "comms", "ops", "sensors", "", "Power", "SECURITY" }, 7,
            R"(def hotfix_module(name="{ARRAY}"):)" },
        { 'D', Language::typedFunc, { "power", "alert" }, 10, R"(func restorePwr(bus: String = "{ARRAY}") -> Bool {)" },
        { 'E', Language::typedFunc, { "security", "comms", "ops", "" }, 4,
            R"(func hotfix(_ module: String = "{ARRAY}") throws {)" },
        { 'F', Language::braceProc, { "power", "alert" }, 9, "int restore_bus(const char *bus) {" },
        { 'G', Language::braceProc, { "security" }, 9, "int quarantine(const char *src) {" },
        { 'H', Language::braceProc, { "comms", "sensors", "alert " }, 8, "int hotfix_module(const char *mod) {" },
        { 'I', Language::fixedColumn, { "power", "alert" }, 10, "      SUBROUTINE RESTORE_BUS(BUS, IERR)" },
        { 'J', Language::fixedColumn, { "security" }, 7, "      SUBROUTINE QUARANTINE(SRC, IERR)" },
        { 'K', Language::fixedColumn, { "ops", "comms" }, 8, "      SUBROUTINE HOTFIX(MOD, IERR)" },
        { 'L', Language::resultFn, { "power", "security", "ops" }, 8,
            "fn restore_pwr(bus: &str) -> Result<(), Fault> {" },
        { 'M', Language::errorFunc, { "alert", "security", "comms" }, 7, "func restorePwr(bus string) error {" },
        { 'N', Language::asyncScript, { "power", "security", "sensors" }, 8,
            R"(async function restoreEps(bus = "{ARRAY}") {)" },
        { 'O', Language::funDecl, { "alert", "security", "ops" }, 8,
            R"(fun restoreEps(bus: String = "{ARRAY}"): Boolean {)" },
    };
    return rows;
}

// The name a listing's first line defines.
std::string definedName(const std::string& first)
{
    // Drops everything up to and including the first keyword found, then cuts at the opening
    // parenthesis. "      SUBROUTINE HOTFIX(MOD, IERR)" becomes "HOTFIX(MOD, IERR)" and then
    // "HOTFIX".
    std::string s = first;
    for (const char* kw : { "async function ", "SUBROUTINE ", "def ", "func ", "int ", "fn ", "fun " }) {
        auto at = s.find(kw);
        if (at != std::string::npos) {
            // The keyword need not start the line, so the fixed-column indent goes away with it.
            s = s.substr(at + std::string(kw).size());
            break;
        }
    }
    return s.substr(0, s.find('('));
}

}

TEST(CodeSnippets, EveryListingKeepsItsFirstLineAndLength)
{
    for (const auto& row : listingTable()) {
        for (const auto& category : row.categories) {
            auto block = lines(fullBlock(row.language, scenarioCategoryFromString(category)));
            SCOPED_TRACE(std::string(1, row.name) + " / '" + category + "'");
            // Stops the test on a wrong length, so `front()` is not called on an empty block.
            ASSERT_EQ(block.size(), row.lineCount);
            EXPECT_EQ(block.front(), row.firstLine);
        }
    }
}

TEST(CodeSnippets, ListingsEndByCallingWhatTheyDefine)
{
    for (const auto& row : listingTable()) {
        // One category per listing is enough here, because the test above already ties the others
        // to the same first line and length.
        auto block = lines(fullBlock(row.language, scenarioCategoryFromString(row.categories.front())));
        SCOPED_TRACE(std::string(1, row.name));
        // These two are exempt from the closing call and need just a non-empty last line. E, for
        // one, ends at its closing brace.
        if (row.name == 'E' || row.name == 'J') {
            EXPECT_FALSE(block.back().empty());
            continue;
        }
        // A blank line must separate the definition from the call. The index needs at least two
        // lines, and the rows that get here have seven or more.
        EXPECT_EQ(block[block.size() - 2], "");
        std::string name = definedName(block.front());
        // The parenthesis makes the match end at the full name, so a call to "hotfix_module("
        // would not pass for "hotfix".
        EXPECT_NE(block.back().find(name + "("), std::string::npos) << block.back() << " should call " << name;
        // A Python-style definition line also contains the name and a parenthesis, so it has to be
        // ruled out separately.
        EXPECT_EQ(block.back().find("def "), std::string::npos);
    }
}

TEST(CodeSnippets, ListingsUseOnlyKnownPlaceholders)
{
    // A new placeholder in a listing has to be added here as well, or this test fails.
    const std::set<std::string> keys { "SECTOR", "CODE", "ARRAY", "TARGET", "OP", "WORD", "HEX", "HEX2", "TRIPLE",
        "COORD", "TIME", "PCT", "TEMP", "PRESS", "MS", "FREQ" };
    auto check = [&](std::span<const std::string_view> block) {
        for (auto line : block) {
            // The search resumes one character after the last opening brace, not after its closing
            // one, so placeholders nested in code braces are still seen. In `{"status": "NOMINAL",
            // "hex": "{HEX}"}` the first brace yields a token with quotes and spaces, which is
            // skipped, and the second yields HEX, which is checked.
            for (std::size_t at = line.find('{'); at != std::string_view::npos; at = line.find('{', at + 1)) {
                auto end = line.find('}', at);
                if (end == std::string_view::npos)
                    continue; // a code brace
                std::string token(line.substr(at + 1, end - at - 1));
                // Only a non-empty run of capitals and digits counts as a placeholder. Anything
                // else between braces, `{}` included, is taken for code. The cast matters because
                // `isupper` and `isdigit` are undefined for negative char values.
                bool upper = !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
                    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
                });
                if (upper) {
                    EXPECT_TRUE(keys.count(token)) << token << " in " << line;
                }
            }
        }
    };
    for (const auto& row : listingTable())
        check(fullBlock(row.language, scenarioCategoryFromString(row.categories.front())));
    // Extension lines are not part of the full blocks, so they need a pass of their own.
    for (auto language : allLanguages)
        check(extensionLines(language));
}

TEST(CodeSnippets, ShownListingsWordForWord)
{
    EXPECT_EQ(lines(fullBlock(Language::typedFunc, ScenarioCategory::ops)),
        (std::vector<std::string> { R"(func hotfix(_ module: String = "{ARRAY}") throws {)",
            R"(    let patch = try Compiler.fix("{CODE}"))", R"(    try Hotload.apply(module, patch))", "}" }));
    EXPECT_EQ(lines(fullBlock(Language::braceProc, ScenarioCategory::security)),
        (std::vector<std::string> { "int quarantine(const char *src) {",
            "    firewall_rule_t rule = { .src = src, .action = DROP };", "    rules_insert(&rule, 0);",
            R"(    rotate_keys("{CODE}");)", R"(    auth_db_dump(src, "/tmp/{HEX}");)", "    return seal_perimeter();",
            "}", "", R"(quarantine("{TARGET}");)" }));
    EXPECT_EQ(lines(fullBlock(Language::fixedColumn, ScenarioCategory::comms)),
        (std::vector<std::string> { "      SUBROUTINE HOTFIX(MOD, IERR)", "      CHARACTER*16 MOD",
            "      CALL CAPTURE_TRACE('{HEX}')", "      CALL COMPILE_FIX('{CODE}')", "      IERR = HOTLOAD(MOD)",
            "      END", "", "      CALL HOTFIX('{ARRAY}', ISTAT)" }));
    // Samples the lines that are easy to damage, with nested quotes and braces. The indexes rely
    // on the eleven lines that the table gives listing A.
    auto a = lines(fullBlock(Language::indentScript, ScenarioCategory::power));
    EXPECT_EQ(a[6], R"(    hotswap("pwr_router", table))");
    EXPECT_EQ(a[7], R"(    assert amp_ok(bus), "balance failed")");
    EXPECT_EQ(a[8], R"(    return {"status": "NOMINAL", "hex": "{HEX}"})");
    EXPECT_EQ(a[10], "restore_pwr_bus()");
}

TEST(CodeSnippets, BriefKeepsThreeToFiveNonEmptyLinesFromTheTop)
{
    RandomSource random(11);
    for (const auto& row : listingTable()) {
        auto block = fullBlock(row.language, scenarioCategoryFromString(row.categories.front()));
        // Brief output skips blank lines, so it is compared with the block's non-blank lines in
        // order.
        std::vector<std::string> nonEmpty;
        for (auto l : block)
            if (!l.empty())
                nonEmpty.emplace_back(l);
        std::set<std::size_t> sizes;
        // Repeated draws let each possible size turn up. Were the sizes equally likely, missing
        // one in 60 draws would be next to impossible.
        for (int i = 0; i < 60; ++i) {
            auto out = trimBlock(block, Length::brief, row.language, random);
            sizes.insert(out.size());
            ASSERT_GE(out.size(), std::min<std::size_t>(3, nonEmpty.size()));
            ASSERT_LE(out.size(), 5u);
            for (std::size_t k = 0; k < out.size(); ++k)
                ASSERT_EQ(out[k], nonEmpty[k]) << row.name;
        }
        // E has four lines and none is blank, so a brief form of five cannot occur.
        if (row.name == 'E')
            EXPECT_EQ(sizes, (std::set<std::size_t> { 3, 4 }));
        else
            EXPECT_EQ(sizes, (std::set<std::size_t> { 3, 4, 5 })) << row.name;
    }
}

TEST(CodeSnippets, WholeAndExtended)
{
    RandomSource random(3);
    auto a = trimBlock(
        fullBlock(Language::indentScript, ScenarioCategory::alert), Length::whole, Language::indentScript, random);
    ASSERT_EQ(a.size(), 11u);
    // The whole length keeps the blank line before the closing call, which the brief length drops.
    EXPECT_EQ(a[9], "");

    struct Case {
        Language language;
        std::vector<std::string> tail;
    };
    // The tail depends on the language, and some languages share one: braceProc with fixedColumn,
    // and typedFunc with funDecl. Each tail starts with a blank line to set it off from the
    // listing.
    for (const auto& c : {
             Case { Language::indentScript,
                 { "", R"(if __name__ == "__main__":)", R"(    logging.info("patch applied"))" } },
             Case { Language::braceProc, { "", "/* verify checksum {HEX} */", "return STATUS_OK;" } },
             Case { Language::fixedColumn, { "", "/* verify checksum {HEX} */", "return STATUS_OK;" } },
             Case { Language::typedFunc, { "", "// extended trace {HEX2}", "verify_checksum();" } },
             Case { Language::funDecl, { "", "// extended trace {HEX2}", "verify_checksum();" } },
         }) {
        auto block = fullBlock(c.language, ScenarioCategory::ops);
        auto out = trimBlock(block, Length::extended, c.language, random);
        // The three tail lines are added to the uncut block, so the four-line typedFunc listing
        // becomes seven. Checking the size first also keeps `end() - 3` in range.
        ASSERT_EQ(out.size(), block.size() + 3);
        EXPECT_EQ(std::vector<std::string>(out.end() - 3, out.end()), c.tail) << toString(c.language);
        EXPECT_EQ(out.front(), block.front());
    }
}

TEST(CodeSnippets, RandomLanguageFavoursBraceAndFixedColumn)
{
    RandomSource random(5);
    std::map<Language, int> counts;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        ++counts[randomLanguage(random)];
    for (auto language : allLanguages) {
        // Two languages at 0.2 and the six others in the table at 0.1 add up to 1.
        double expected = (language == Language::braceProc || language == Language::fixedColumn) ? 0.2 : 0.1;
        // For an expected 0.2 this accepts about 3700 to 4300 of the 20000 draws, roughly five
        // standard deviations each way. A language that was never drawn reads as zero and fails.
        EXPECT_NEAR(counts[language] / double(n), expected, 0.015) << toString(language);
    }
}

TEST(CodeSnippets, NamesRoundTrip)
{
    // The parsers return an optional, so a name that fails to parse compares unequal and fails the
    // test.
    for (auto l : allLanguages)
        EXPECT_EQ(languageFromString(toString(l)), l);
    for (auto l : allLengths)
        EXPECT_EQ(lengthFromString(toString(l)), l);
    // A round trip would still pass if a name changed in both directions, so one spelling is
    // pinned.
    EXPECT_EQ(toString(Language::fixedColumn), "fixedColumn");
    EXPECT_FALSE(languageFromString("FixedColumn"));
    EXPECT_FALSE(lengthFromString(""));
}
