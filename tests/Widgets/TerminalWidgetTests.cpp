/*
 * Follows log lines through the terminal: ingestLogs filters them into a queue, update takes the
 * front one, types it character by character, holds a short pause and commits it to a bounded
 * history with a tone. During the resolution beat of a story, update can also queue a code listing
 * of its own. The tests step time by hand, with steps small enough to stop between two states or
 * large enough to pass a whole line. Speeds and pauses are random, so they are checked against
 * ranges or read back from the widget.
 */
#include "Common/RandomSource.hpp"
#include "Widgets/TerminalTestSupport.hpp"
#include "Widgets/TerminalWidget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glimmer;
using Tone = TerminalWidget::LineTone;
using namespace glimmer::test;

namespace {

// Shows what still waits, front first. A line being typed has already left this queue;
// currentTypingText has it.
std::vector<std::string> queuedTexts(const TerminalWidget& t)
{
    std::vector<std::string> out;
    for (const auto& e : t.pendingQueue())
        out.push_back(e.text);
    return out;
}

}

TEST(TerminalWidget, StartsWithTwoLinesAndAnEmptyQueue)
{
    RandomSource random(1);
    TerminalWidget t(random);
    ASSERT_EQ(t.lines().size(), 2u);
    EXPECT_EQ(t.lines()[0].text, "> SYSTEM_INIT");
    EXPECT_EQ(t.lines()[0].tone, Tone::secondary);
    EXPECT_EQ(t.lines()[1].text, "> MONITOR_ONLINE");
    EXPECT_EQ(t.lines()[1].tone, Tone::success);
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_FALSE(t.typingActive());
    // The speed before a line has started; starting one replaces it with a speed drawn for that
    // line.
    EXPECT_EQ(t.charsPerSecond(), 75.0);
    EXPECT_EQ(t.kind(), WidgetKind::terminal);
}

TEST(TerminalWidget, IngestSkipsDuplicates)
{
    struct Case {
        const char* what;
        std::vector<std::string> before; // ingested and fully typed first
        std::vector<std::string> queuedBefore; // ingested, left waiting
        bool typingOne; // start typing the first waiting text
        std::vector<std::string> batch;
        std::vector<std::string> expectQueue;
    };
    // A text is refused while it is waiting, being typed or the newest line. In the last case the
    // second "> A" is dropped because the first is still queued, although "> B" was accepted after
    // it. SYSTEM_INIT passes because MONITOR_ONLINE has followed it.
    const std::vector<Case> cases {
        { "twice in one call", {}, {}, false, { "> A", "> A", "> B" }, { "> A", "> B" } },
        { "equal to the newest history line", {}, {}, false, { "> MONITOR_ONLINE", "> X" }, { "> X" } },
        { "an older history line is fine", {}, {}, false, { "> SYSTEM_INIT" }, { "> SYSTEM_INIT" } },
        { "equal to a queued text", {}, { "> Q1", "> Q2" }, false, { "> Q1", "> Q3" }, { "> Q1", "> Q2", "> Q3" } },
        { "equal to the text being typed", {}, { "> T", "> U" }, true, { "> T", "> V" }, { "> U", "> V" } },
        { "equal to the last accepted text", { "> L" }, {}, false, { "> L" }, {} },
        { "A B A in one call", {}, {}, false, { "> A", "> B", "> A" }, { "> A", "> B" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RandomSource random(2);
        TerminalWidget t(random);
        auto ctx = ambient();
        if (!c.before.empty()) {
            t.ingestLogs(c.before, UrgencyLevel::nominal);
            typeEverything(t, ctx);
        }
        t.ingestLogs(c.queuedBefore, UrgencyLevel::nominal);
        // A step of 0.001 s types less than a tenth of a character: it takes "> T" out of the
        // queue and leaves it unfinished at the prompt.
        if (c.typingOne)
            t.update(0.001, ctx);
        // The batch has another urgency than the lines before it, yet "> Q1" is still refused:
        // texts are compared, not urgencies.
        t.ingestLogs(c.batch, UrgencyLevel::elevated);
        EXPECT_EQ(queuedTexts(t), c.expectQueue);
    }
}

TEST(TerminalWidget, EmptyBatchDoesNothing)
{
    RandomSource random(2);
    TerminalWidget t(random);
    t.ingestLogs({}, UrgencyLevel::critical);
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_FALSE(t.lastIngested());
}

TEST(TerminalWidget, QueueLengthSpeedsTypingUp)
{
    // The base speed is 65 to 95 characters a second, times 1.4 from three waiting lines and 2.2
    // from six, so three give 91 to 133 and six give 143 to 209. The cases sit on both sides of
    // each limit.
    struct Case {
        int queued;
        double lo, hi;
    };
    for (auto c : { Case { 1, 65, 95 }, Case { 2, 65, 95 }, Case { 3, 1.4 * 65, 1.4 * 95 },
             Case { 5, 1.4 * 65, 1.4 * 95 }, Case { 6, 2.2 * 65, 2.2 * 95 }, Case { 12, 2.2 * 65, 2.2 * 95 } }) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            RandomSource random(seed);
            TerminalWidget t(random);
            std::vector<std::string> batch;
            for (int i = 0; i < c.queued; ++i)
                batch.push_back("> LINE " + std::to_string(i));
            t.ingestLogs(batch, UrgencyLevel::nominal);
            // The speed is drawn when a line starts, and the count includes that line: of three
            // queued, two remain behind it and the factor is still 1.4.
            t.update(0.0001, ambient());
            ASSERT_TRUE(t.currentTypingText());
            EXPECT_GE(t.charsPerSecond(), c.lo - 1e-9) << c.queued;
            EXPECT_LE(t.charsPerSecond(), c.hi + 1e-9) << c.queued;
        }
    }
}

TEST(TerminalWidget, TypesWholeCharactersAndKeepsTheFraction)
{
    RandomSource random(4);
    TerminalWidget t(random);
    t.ingestLogs({ "> HEARTBEAT 01:02:03:04" }, UrgencyLevel::nominal);
    auto ctx = ambient();
    // Half a character at 95 per second and about 0.34 at 65, so the first whole character takes
    // two or three frames.
    double step = 0.5 / 95.0; // below one character at any speed
    t.update(step, ctx);
    ASSERT_TRUE(t.typingActive());
    EXPECT_EQ(t.typedCharCount(), 0u);
    EXPECT_NEAR(t.charAccumulator(), step * t.charsPerSecond(), 1e-12);
    // With no character typed yet the idle prompt stays in place. The first typed character
    // replaces it, which is why the prompt shrinks to ">" below.
    EXPECT_EQ(t.promptText(), "> ");

    // The fractions add up to a character in a later frame.
    double cps = t.charsPerSecond();
    int frames = 1;
    // The cap of ten frames turns lost fractions into a failure instead of an endless loop.
    while (t.typedCharCount() == 0 && frames < 10) {
        t.update(step, ctx);
        ++frames;
    }
    EXPECT_EQ(t.typedCharCount(), 1u);
    EXPECT_EQ(frames, static_cast<int>(std::ceil(1.0 / (step * cps) - 1e-9)));
    EXPECT_EQ(t.promptText(), ">");
}

TEST(TerminalWidget, ReturnPauseThenCommit)
{
    RandomSource random(6);
    TerminalWidget t(random);
    auto ctx = ambient();
    t.ingestLogs({ "> SCAN COMPLETE", "> NEXT" }, UrgencyLevel::nominal);
    // One second is enough for the 15 characters even at 65 per second, with over 0.7 s to spare.
    // That rest is not taken off the pause, or nothing would remain of it.
    t.update(1.0, ctx);
    EXPECT_EQ(t.typedCharCount(), t.currentTypingLength());
    EXPECT_GE(t.returnPauseRemaining(), 0.08);
    EXPECT_LE(t.returnPauseRemaining(), 0.16);
    // 0.05 s is shorter than the shortest pause, and 0.05 + 0.2 s is longer than the longest, so
    // the outcome does not depend on the draw.
    t.update(0.05, ctx);
    EXPECT_EQ(t.lines().size(), 2u); // still pausing
    t.update(0.2, ctx);
    ASSERT_EQ(t.lines().size(), 3u);
    EXPECT_EQ(t.lines().back().text, "> SCAN COMPLETE");
    EXPECT_EQ(t.lines().back().tone, Tone::success);
    EXPECT_FALSE(t.currentTypingText()); // the commit frame starts nothing
    EXPECT_EQ(t.pendingQueue().size(), 1u);
    // Commit and start take separate frames, so a further step, however short, is needed before
    // the next text appears.
    t.update(0.0001, ctx);
    EXPECT_EQ(t.currentTypingText(), "> NEXT");
    typeEverything(t, ctx);
    EXPECT_FALSE(t.typingActive());
}

TEST(TerminalWidget, HistoryKeepsTheNewest48)
{
    RandomSource random(8);
    TerminalWidget t(random);
    auto ctx = ambient();
    for (int i = 0; i < 60; ++i) {
        t.ingestLogs({ "> LINE " + std::to_string(i) }, UrgencyLevel::nominal);
        typeEverything(t, ctx);
        ASSERT_LE(t.lines().size(), TerminalWidget::maxLines);
        if (i == 45) { // 2 start lines + 46 = 48: not trimmed yet
            EXPECT_EQ(t.lines().front().text, "> SYSTEM_INIT");
        }
        if (i == 46) { // the 49th drops the oldest
            EXPECT_EQ(t.lines().front().text, "> MONITOR_ONLINE");
        }
    }
    ASSERT_EQ(t.lines().size(), 48u);
    EXPECT_EQ(t.lines().front().text, "> LINE 12");
    EXPECT_EQ(t.lines().back().text, "> LINE 59");
}

TEST(TerminalWidget, LinesAreCountedAndCutByCharactersNotBytes)
{
    RandomSource random(9);
    TerminalWidget t(random);
    // Em dash, arrow, an accent made of a combining mark, a joined emoji with a
    // variation selector.
    const std::string text = "> A" + emDash + "B\u2192e\u0301 \u2764\uFE0F\u200D\U0001F525!";
    t.ingestLogs({ text }, UrgencyLevel::nominal);
    auto ctx = ambient();
    t.update(0.0001, ctx);
    // Ten characters in 28 bytes: the accented e is one character of 3 bytes and the joined emoji
    // one of 13. A cut inside either would show a different or broken glyph at the prompt.
    ASSERT_EQ(t.currentTypingLength(), 10u);
    // Entry n is the prompt after n characters. Entry 0 is the idle prompt, which the loop skips.
    const std::vector<std::string> expected { "> ", ">", "> ", "> A", "> A" + emDash, "> A" + emDash + "B",
        "> A" + emDash + "B\u2192", "> A" + emDash + "B\u2192e\u0301", "> A" + emDash + "B\u2192e\u0301 ",
        "> A" + emDash + "B\u2192e\u0301 \u2764\uFE0F\u200D\U0001F525", text };
    for (std::size_t n = 1; n < expected.size(); ++n) {
        // Exactly one more character per step, whatever the speed.
        double need = (1.0 - t.charAccumulator()) / t.charsPerSecond();
        // With 0.25 of a character saved at 75 per second, need is 0.01 s; the extra 1e-9 s keeps
        // rounding from leaving the sum just below one.
        t.update(need + 1e-9, ctx);
        ASSERT_EQ(t.typedCharCount(), n);
        EXPECT_EQ(t.promptText(), expected[n]) << n;
    }
    EXPECT_GT(t.returnPauseRemaining(), 0);
}

TEST(TerminalWidget, ToneForLine)
{
    struct Case {
        const char* text;
        UrgencyLevel urgency;
        Tone tone;
    };
    // Urgency decides only when the text itself gives no tone: LINK NOMINAL is a warning at
    // critical and plain text at elevated, while CALL HOME stays secondary at critical.
    // Indentation rules out a definition for "def" but not for SUBROUTINE, and a danger word wins
    // even on an indented line.
    const Case cases[] = {
        { "> REACTOR OVERLOAD", UrgencyLevel::nominal, Tone::danger },
        { "> PANIC IN CORE", UrgencyLevel::nominal, Tone::danger },
        { "> LINK FAILED", UrgencyLevel::nominal, Tone::danger },
        { "> ALERT!!!", UrgencyLevel::nominal, Tone::danger },
        { "> CRITICAL BUT COMPLETE", UrgencyLevel::nominal, Tone::danger }, // danger is tested first
        { "> BROKEN RELAY", UrgencyLevel::critical, Tone::success }, // OK inside a word
        { "> SCAN COMPLETE", UrgencyLevel::nominal, Tone::success },
        { "> compile OK \u2014 subroutine applied", UrgencyLevel::nominal, Tone::success },
        { "> BYPASS ENGAGED", UrgencyLevel::nominal, Tone::success },
        { "> MONITOR_ONLINE", UrgencyLevel::nominal, Tone::success },
        { "def patch():", UrgencyLevel::nominal, Tone::accent },
        { "func restore() {", UrgencyLevel::nominal, Tone::accent },
        { "fn main() {", UrgencyLevel::nominal, Tone::accent },
        { "async function go() {", UrgencyLevel::nominal, Tone::accent },
        { "int main(void) {", UrgencyLevel::nominal, Tone::accent },
        { "SUBROUTINE X", UrgencyLevel::nominal, Tone::accent },
        { "      SUBROUTINE X", UrgencyLevel::nominal, Tone::accent },
        { "> --- hotfix / POWER ---", UrgencyLevel::nominal, Tone::accent },
        { "> --- divider ---", UrgencyLevel::nominal, Tone::accent },
        { "x --- y", UrgencyLevel::critical, Tone::warning }, // "---" counts only after ">"
        { "    return x", UrgencyLevel::critical, Tone::secondary }, // indented "return"
        { "  def f():", UrgencyLevel::nominal, Tone::secondary }, // indented: not a definition
        { "\tgo", UrgencyLevel::nominal, Tone::secondary },
        { "  ", UrgencyLevel::critical, Tone::secondary },
        { "    assert ok, \"FAIL\"", UrgencyLevel::nominal, Tone::danger },
        { "> return VALUE", UrgencyLevel::critical, Tone::secondary },
        { "> await READY", UrgencyLevel::nominal, Tone::secondary },
        { "> CALL HOME", UrgencyLevel::critical, Tone::secondary },
        { "> SYSTEM_INIT", UrgencyLevel::nominal, Tone::secondary },
        { "> Critical pressure", UrgencyLevel::elevated, Tone::text }, // case-sensitive
        { "> LINK NOMINAL", UrgencyLevel::critical, Tone::warning },
        { "> LINK NOMINAL", UrgencyLevel::elevated, Tone::text },
        { "> LINK NOMINAL", UrgencyLevel::resolved, Tone::text },
        { "", UrgencyLevel::critical, Tone::warning },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalWidget::toneForLine(c.text, c.urgency), c.tone) << '"' << c.text << '"';
}

TEST(TerminalWidget, SubroutineWaitsForQueuedLinesAndComesOncePerResolution)
{
    RandomSource random(10);
    TerminalWidget t(random);
    auto resolving = effectsFor(ScenarioBeat::resolution, true);
    auto ctx = story(resolving, ScenarioCategory::power);
    t.ingestLogs({ "> REROUTING BUS A", "> BUS A STABLE" }, UrgencyLevel::critical);

    // Zero can stand for "not found", as the history starts with two lines.
    std::size_t headerAt = 0;
    for (int frame = 0; frame < 400 && headerAt == 0; ++frame) {
        t.update(1.0 / 30, ctx);
        if (t.currentTypingText() == "> --- hotfix / POWER ---") {
            headerAt = t.lines().size();
            // The story's lines were all typed and committed first.
            EXPECT_EQ(t.lines()[t.lines().size() - 2].text, "> REROUTING BUS A");
            EXPECT_EQ(t.lines().back().text, "> BUS A STABLE");
        } else {
            // Calling rfind with position 0 makes this a prefix test: until the header is being
            // typed, it must not be seen waiting at the front either.
            ASSERT_TRUE(t.pendingQueue().empty() || t.pendingQueue().front().text.rfind("> ---", 0) != 0);
        }
    }
    ASSERT_NE(headerAt, 0u);
    EXPECT_TRUE(t.didTypeForResolution());
    // The header has left the queue for the prompt, so what remains is the indented code and the
    // closing line.
    auto q = queuedTexts(t);
    EXPECT_EQ(q.back(), "> compile OK \u2014 subroutine applied");
    for (std::size_t i = 0; i + 1 < q.size(); ++i)
        EXPECT_TRUE(q[i].starts_with("  ")) << q[i];
    for (const auto& e : t.pendingQueue())
        EXPECT_EQ(e.urgency, UrgencyLevel::critical);

    // The listing finishes well before the beat ends: no second one.
    auto countHeaders = [&] {
        // Reads the history, so the count relies on the header still being among the 48 lines
        // kept.
        int n = 0;
        for (const auto& l : t.lines())
            n += l.text == "> --- hotfix / POWER ---";
        return n;
    };
    // 3000 frames are 100 s within one beat, time enough for a second listing to show if the flag
    // did not hold it back.
    for (int frame = 0; frame < 3000; ++frame)
        t.update(1.0 / 30, ctx);
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_EQ(countHeaders(), 1);
    EXPECT_EQ(t.lines().back().text, "> compile OK \u2014 subroutine applied");

    // Leaving the beat re-arms it; the next resolution types again.
    auto clearing = effectsFor(ScenarioBeat::clear, false);
    t.update(1.0 / 30, story(clearing, ScenarioCategory::power));
    EXPECT_FALSE(t.didTypeForResolution());
    t.update(1.0 / 30, ctx);
    EXPECT_EQ(t.currentTypingText(), "> --- hotfix / POWER ---");
}

TEST(TerminalWidget, NoSubroutineWithoutCodeTypingOrOutsideResolution)
{
    RandomSource random(12);
    TerminalWidget t(random);
    auto plain = effectsFor(ScenarioBeat::resolution, false);
    auto peak = effectsFor(ScenarioBeat::peak, true);
    // Each frame lacks at least one of the two conditions. Alternating them checks that code
    // typing at the peak is not carried over into a resolution without it.
    for (int i = 0; i < 30; ++i) {
        t.update(1.0 / 30, story(plain, ScenarioCategory::power));
        t.update(1.0 / 30, story(peak, ScenarioCategory::power));
        t.update(1.0 / 30, ambient());
    }
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_EQ(t.lines().size(), 2u);
}

TEST(TerminalWidget, SubroutineHeaderNamesTheCategory)
{
    struct Case {
        std::optional<ScenarioCategory> category;
        const char* header;
    };
    for (auto c : { Case { ScenarioCategory::power, "> --- hotfix / POWER ---" },
             Case { std::nullopt, "> --- hotfix / ALERT ---" },
             Case { ScenarioCategory::security, "> --- hotfix / SECURITY ---" } }) {
        RandomSource random(13);
        TerminalWidget t(random);
        auto e = effectsFor(ScenarioBeat::resolution, true, false);
        // Not involved: the listing comes at nominal urgency.
        t.update(1.0 / 30, story(e, c.category));
        // The first frame queues the listing and takes the header from it at once; the rest waits.
        ASSERT_FALSE(t.pendingQueue().empty());
        EXPECT_EQ(t.currentTypingText(), c.header);
        for (const auto& entry : t.pendingQueue()) {
            EXPECT_EQ(entry.urgency, UrgencyLevel::nominal);
            for (const char* token : { "{ARRAY}", "{CODE}", "{HEX}", "{HEX2}", "{TARGET}", "{SECTOR}" })
                EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
        }
    }
}

TEST(TerminalWidget, EmptyListingLineIsTypedAsTwoSpaces)
{
    // Seeds differ in language and length; some listing keeps its empty line.
    bool sawBlank = false;
    // Stops at the first seed whose listing has a blank line; if none of the 39 has one, the final
    // check fails.
    for (std::uint64_t seed = 1; seed < 40 && !sawBlank; ++seed) {
        RandomSource random(seed);
        TerminalWidget t(random);
        auto e = effectsFor(ScenarioBeat::resolution, true);
        auto ctx = story(e, ScenarioCategory::ops);
        t.update(1.0 / 30, ctx);
        for (const auto& q : t.pendingQueue())
            ASSERT_FALSE(q.text.empty());
        if (std::any_of(t.pendingQueue().begin(), t.pendingQueue().end(), [](auto& q) { return q.text == "  "; })) {
            // Typed to the end to see that the two spaces also reach the history. The beat does
            // not change, so no second listing keeps the loop going.
            typeEverything(t, ctx);
            sawBlank = std::any_of(t.lines().begin(), t.lines().end(), [](auto& l) { return l.text == "  "; });
        }
    }
    EXPECT_TRUE(sawBlank);
}
