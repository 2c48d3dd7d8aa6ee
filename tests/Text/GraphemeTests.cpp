/*
 * Checks how UTF-8 text is split into the characters a reader sees. One table of strings and
 * expected clusters is run through the boundary search, the count and the list of cluster ends, so
 * the three must agree. A second test covers cutting a prefix by character count.
 */
#include "Text/Grapheme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glimmer;

namespace {

std::vector<std::string> clusters(std::string_view text)
{
    std::vector<std::string> out;
    // The position moves only through `nextBoundary`, which must return a larger offset each time
    // or the loop would not end.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = Grapheme::nextBoundary(text, pos);
        out.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

}

TEST(Grapheme, Clusters)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string text;
        V expected;
    };
    // Five flag letters make two pairs and leave one alone. Malformed UTF-8 gives one cluster per
    // byte: the cut-off "\xe2\x80" counts as two.
    const std::vector<Case> cases {
        { "ascii", "> OK", { ">", " ", "O", "K" } },
        { "empty", "", {} },
        { "em dash and arrow", "a\u2014\u2192b", { "a", "\u2014", "\u2192", "b" } },
        { "combining accents", "e\u0301\u0323x", { "e\u0301\u0323", "x" } },
        { "CR LF is one, LF CR two", "\r\n\n\r", { "\r\n", "\n", "\r" } },
        { "a mark after a control stands alone", "\n\u0301", { "\n", "\u0301" } },
        { "variation selector", "\u26A0\uFE0F!", { "\u26A0\uFE0F", "!" } },
        { "ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467.",
            { "\U0001F468\u200D\U0001F469\u200D\U0001F467", "." } },
        { "skin tone then ZWJ", "\U0001F469\U0001F3FD\u200D\U0001F52C", { "\U0001F469\U0001F3FD\u200D\U0001F52C" } },
        { "ZWJ after a letter joins nothing after it", "a\u200D\U0001F525", { "a\u200D", "\U0001F525" } },
        { "flags pair up", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EC",
            { "\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7", "\U0001F1EC" } },
        { "Hangul jamo", "\u1100\u1161\u11A8\uAC00\u11A8", { "\u1100\u1161\u11A8", "\uAC00\u11A8" } },
        { "Devanagari spacing mark", "\u0915\u093F\u0916", { "\u0915\u093F", "\u0916" } },
        { "invalid bytes count one each", "a\xff\xc3(\xe2\x80", { "a", "\xff", "\xc3", "(", "\xe2", "\x80" } },
        { "overlong and surrogate forms", "\xc0\xaf\xed\xa0\x80", { "\xc0", "\xaf", "\xed", "\xa0", "\x80" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clusters(c.text), c.expected) << c.what;
        EXPECT_EQ(Grapheme::count(c.text), c.expected.size()) << c.what;
        std::vector<std::size_t> ends;
        Grapheme::clusterEnds(c.text, ends);
        ASSERT_EQ(ends.size(), c.expected.size()) << c.what;
        // Empty text has no ends, and `back()` on an empty vector is undefined.
        if (!ends.empty()) {
            EXPECT_EQ(ends.back(), c.text.size()) << c.what;
        }
    }
}

TEST(Grapheme, PrefixBytesNeverSplitsACharacter)
{
    // The dash takes three bytes and the other characters one, seven in total. Four characters
    // therefore end at byte 6, and a count past the end gives the full size.
    std::string text = "> A\u2014B";
    EXPECT_EQ(Grapheme::prefixBytes(text, 0), 0u);
    EXPECT_EQ(Grapheme::prefixBytes(text, 3), 3u);
    EXPECT_EQ(Grapheme::prefixBytes(text, 4), 6u);
    EXPECT_EQ(Grapheme::prefixBytes(text, 5), text.size());
    EXPECT_EQ(Grapheme::prefixBytes(text, 99), text.size());
    EXPECT_EQ(Grapheme::nextBoundary(text, text.size()), text.size());
}
