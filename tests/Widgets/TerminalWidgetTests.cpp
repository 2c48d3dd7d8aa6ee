#include "Engine/RandomSource.hpp"
#include "Gfx/RecordingCanvas.hpp"
#include "Widgets/DrawUtil.hpp"
#include "Widgets/TerminalWidget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glimmer;
using gfx::RecordingCanvas;
using Tone = TerminalWidget::LineTone;
using Kind = RecordingCanvas::Kind;

namespace {

const std::string emDash = "\u2014";

RenderContext context(ThemeKind theme, UrgencyLevel urgency, std::optional<ScenarioBeat> beat,
    std::optional<std::string_view> category, const ScenarioEffects& effects, bool showTitle, bool preview)
{
    return RenderContext { .time = 0,
        .theme = ThemePalette::palette(theme),
        .urgency = urgency,
        .focused = false,
        .scenarioProgress = 0,
        .bannerText = std::nullopt,
        .isPreview = preview,
        .showPanelChrome = false,
        .terminalChrome = TerminalChromeStyle::filled,
        .scenarioBeat = beat,
        .scenarioCategory = category,
        .statusPhrase = "REROUTING POWER",
        .effects = effects,
        .showTitle = showTitle };
}

RenderContext ambient(ThemeKind theme = ThemeKind::cyanHUD, bool showTitle = true, bool preview = false)
{
    return context(
        theme, UrgencyLevel::nominal, std::nullopt, std::nullopt, ScenarioEffects::idle(), showTitle, preview);
}

// A story context; the terminal is involved when the effects list it.
RenderContext story(ScenarioBeat beat, const ScenarioEffects& effects, std::optional<std::string_view> category,
    UrgencyLevel urgency = UrgencyLevel::critical)
{
    return context(ThemeKind::lcars, urgency, beat, category, effects, true, false);
}

ScenarioEffects effectsFor(ScenarioBeat beat, bool codeTyping, bool involved = true)
{
    ScenarioEffects e;
    e.beat = beat;
    e.codeTyping = codeTyping;
    if (involved)
        e.involvedKinds = { WidgetKind::terminal };
    return e;
}

// Large steps: every text is typed in one frame and committed in the next.
void typeEverything(TerminalWidget& t, const RenderContext& c)
{
    for (int i = 0; i < 1000 && (t.typingActive() || !t.pendingQueue().empty() || t.currentTypingText()); ++i)
        t.update(1.0, c);
}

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
        if (c.typingOne)
            t.update(0.001, ctx);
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
    double step = 0.5 / 95.0; // below one character at any speed
    t.update(step, ctx);
    ASSERT_TRUE(t.typingActive());
    EXPECT_EQ(t.typedCharCount(), 0u);
    EXPECT_NEAR(t.charAccumulator(), step * t.charsPerSecond(), 1e-12);
    EXPECT_EQ(t.promptText(), "> ");

    // The fractions add up to a character in a later frame.
    double cps = t.charsPerSecond();
    int frames = 1;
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
    t.update(1.0, ctx);
    EXPECT_EQ(t.typedCharCount(), t.currentTypingLength());
    EXPECT_GE(t.returnPauseRemaining(), 0.08);
    EXPECT_LE(t.returnPauseRemaining(), 0.16);
    t.update(0.05, ctx);
    EXPECT_EQ(t.lines().size(), 2u); // still pausing
    t.update(0.2, ctx);
    ASSERT_EQ(t.lines().size(), 3u);
    EXPECT_EQ(t.lines().back().text, "> SCAN COMPLETE");
    EXPECT_EQ(t.lines().back().tone, Tone::success);
    EXPECT_FALSE(t.currentTypingText()); // the commit frame starts nothing
    EXPECT_EQ(t.pendingQueue().size(), 1u);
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
    ASSERT_EQ(t.currentTypingLength(), 10u);
    const std::vector<std::string> expected { "> ", ">", "> ", "> A", "> A" + emDash, "> A" + emDash + "B",
        "> A" + emDash + "B\u2192", "> A" + emDash + "B\u2192e\u0301", "> A" + emDash + "B\u2192e\u0301 ",
        "> A" + emDash + "B\u2192e\u0301 \u2764\uFE0F\u200D\U0001F525", text };
    for (std::size_t n = 1; n < expected.size(); ++n) {
        // Exactly one more character per step, whatever the speed.
        double need = (1.0 - t.charAccumulator()) / t.charsPerSecond();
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
    auto ctx = story(ScenarioBeat::resolution, resolving, "power");
    t.ingestLogs({ "> REROUTING BUS A", "> BUS A STABLE" }, UrgencyLevel::critical);

    std::size_t headerAt = 0;
    for (int frame = 0; frame < 400 && headerAt == 0; ++frame) {
        t.update(1.0 / 30, ctx);
        if (t.currentTypingText() == "> --- hotfix / POWER ---") {
            headerAt = t.lines().size();
            // The story's lines were all typed and committed first.
            EXPECT_EQ(t.lines()[t.lines().size() - 2].text, "> REROUTING BUS A");
            EXPECT_EQ(t.lines().back().text, "> BUS A STABLE");
        } else {
            ASSERT_TRUE(t.pendingQueue().empty() || t.pendingQueue().front().text.rfind("> ---", 0) != 0);
        }
    }
    ASSERT_NE(headerAt, 0u);
    EXPECT_TRUE(t.didTypeForResolution());
    auto q = queuedTexts(t);
    EXPECT_EQ(q.back(), "> compile OK \u2014 subroutine applied");
    for (std::size_t i = 0; i + 1 < q.size(); ++i)
        EXPECT_TRUE(q[i].starts_with("  ")) << q[i];
    for (const auto& e : t.pendingQueue())
        EXPECT_EQ(e.urgency, UrgencyLevel::critical);

    // The listing finishes well before the beat ends: no second one.
    auto countHeaders = [&] {
        int n = 0;
        for (const auto& l : t.lines())
            n += l.text == "> --- hotfix / POWER ---";
        return n;
    };
    for (int frame = 0; frame < 3000; ++frame)
        t.update(1.0 / 30, ctx);
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_EQ(countHeaders(), 1);
    EXPECT_EQ(t.lines().back().text, "> compile OK \u2014 subroutine applied");

    // Leaving the beat re-arms it; the next resolution types again.
    auto clearing = effectsFor(ScenarioBeat::clear, false);
    t.update(1.0 / 30, story(ScenarioBeat::clear, clearing, "power"));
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
    for (int i = 0; i < 30; ++i) {
        t.update(1.0 / 30, story(ScenarioBeat::resolution, plain, "power"));
        t.update(1.0 / 30, story(ScenarioBeat::peak, peak, "power"));
        t.update(1.0 / 30, ambient());
    }
    EXPECT_TRUE(t.pendingQueue().empty());
    EXPECT_EQ(t.lines().size(), 2u);
}

TEST(TerminalWidget, SubroutineHeaderNamesTheCategory)
{
    struct Case {
        std::optional<std::string_view> category;
        const char* header;
    };
    for (auto c : { Case { "power", "> --- hotfix / POWER ---" }, Case { std::nullopt, "> --- hotfix / ALERT ---" },
             Case { "security", "> --- hotfix / SECURITY ---" } }) {
        RandomSource random(13);
        TerminalWidget t(random);
        auto e = effectsFor(ScenarioBeat::resolution, true, false);
        // Not involved: the listing comes at nominal urgency.
        t.update(1.0 / 30, story(ScenarioBeat::resolution, e, c.category));
        ASSERT_FALSE(t.pendingQueue().empty());
        EXPECT_EQ(t.currentTypingText(), c.header);
        for (const auto& entry : t.pendingQueue())
            EXPECT_EQ(entry.urgency, UrgencyLevel::nominal);
    }
}

TEST(TerminalWidget, EmptyListingLineIsTypedAsTwoSpaces)
{
    // Seeds differ in language and length; some listing keeps its empty line.
    bool sawBlank = false;
    for (std::uint64_t seed = 1; seed < 40 && !sawBlank; ++seed) {
        RandomSource random(seed);
        TerminalWidget t(random);
        auto e = effectsFor(ScenarioBeat::resolution, true);
        auto ctx = story(ScenarioBeat::resolution, e, "ops");
        t.update(1.0 / 30, ctx);
        for (const auto& q : t.pendingQueue())
            ASSERT_FALSE(q.text.empty());
        if (std::any_of(t.pendingQueue().begin(), t.pendingQueue().end(), [](auto& q) { return q.text == "  "; })) {
            typeEverything(t, ctx);
            sawBlank = std::any_of(t.lines().begin(), t.lines().end(), [](auto& l) { return l.text == "  "; });
        }
    }
    EXPECT_TRUE(sawBlank);
}

namespace {

std::vector<RecordingCanvas::Op> bodyTexts(const RecordingCanvas& canvas)
{
    return canvas.opsOf(Kind::text); // labels draw into rects; the body draws at points
}

}

TEST(TerminalWidgetDraw, ShortPanelShowsChromeAndTitleOnly)
{
    for (double height : { 44.0, 30.0, 45.0 }) {
        RandomSource random(20);
        TerminalWidget t(random);
        RecordingCanvas canvas;
        t.draw(canvas, { 0, 0, 300, height }, ambient());
        bool body = height > 44;
        EXPECT_EQ(canvas.opsOf(Kind::clipRect).size(), body ? 1u : 0u) << height;
        EXPECT_EQ(bodyTexts(canvas).empty(), !body) << height;
        ASSERT_EQ(canvas.opsOf(Kind::textInRect).size(), 1u);
        EXPECT_EQ(canvas.opsOf(Kind::textInRect)[0].text, "TERMINAL");
        EXPECT_FALSE(canvas.opsOf(Kind::fill).empty()); // chrome
        EXPECT_EQ(canvas.depth(), 0);
    }
}

TEST(TerminalWidgetDraw, PromptHistoryAndClipPositions)
{
    struct Case {
        bool title;
        double clipHeight;
        std::size_t rows;
    };
    // A 400 x 200 panel at (50, 100); body 13 pt, line height 18.
    for (auto c : { Case { true, 170, 8 }, Case { false, 186, 9 } }) {
        RandomSource random(21);
        TerminalWidget t(random);
        auto ctx = ambient(ThemeKind::cyanHUD, c.title);
        for (int i = 0; i < 20; ++i) {
            t.ingestLogs({ "> ROW " + std::to_string(i) }, UrgencyLevel::nominal);
            typeEverything(t, ctx);
        }
        RecordingCanvas canvas;
        t.draw(canvas, { 50, 100, 400, 200 }, ctx);
        auto clips = canvas.opsOf(Kind::clipRect);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].rect, (gfx::Rect { 60, 106, 380, c.clipHeight }));

        auto texts = bodyTexts(canvas);
        ASSERT_EQ(texts.size(), 2 + c.rows); // "> ", the cursor, then the rows
        EXPECT_EQ(texts[0].text, "> ");
        EXPECT_EQ(texts[0].point, (gfx::Point { 60, 108 }));
        EXPECT_EQ(texts[0].font, gfx::Font::monospaced(13));
        EXPECT_EQ(texts[0].color, ctx.theme.accent);
        EXPECT_EQ(texts[1].text, TerminalWidget::cursorGlyph);
        EXPECT_DOUBLE_EQ(texts[1].point.x, 60 + 2 * 0.6 * 13);
        for (std::size_t k = 1; k <= c.rows; ++k) {
            const auto& op = texts[1 + k];
            EXPECT_EQ(op.text, "> ROW " + std::to_string(20 - k));
            EXPECT_EQ(op.point, (gfx::Point { 60, 108 + 18.0 * double(k) }));
            EXPECT_LE(op.point.y, c.title ? 274 : 288);
        }
        EXPECT_EQ(canvas.depth(), 0);
    }
}

TEST(TerminalWidgetDraw, TypedLineKeepsItsToneAndTheCursorFollowsIt)
{
    RandomSource random(22);
    TerminalWidget t(random);
    auto ctx = ambient(ThemeKind::phosphor);
    t.ingestLogs({ "> CORE BREACH" }, UrgencyLevel::critical);
    t.update(0.0001, ctx);
    while (t.typedCharCount() < 6)
        t.update(1.0 / 75, ctx);
    RecordingCanvas canvas;
    t.draw(canvas, { 0, 0, 300, 120 }, ctx);
    auto texts = bodyTexts(canvas);
    ASSERT_GE(texts.size(), 1u);
    std::string shown(t.promptText());
    EXPECT_EQ(texts[0].text, shown);
    // Phosphor: every body colour goes through the tint.
    EXPECT_EQ(texts[0].color, DrawUtil::drawColor(ctx.theme.danger, &ctx.theme));
    if (t.cursorOn()) {
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[1].text, TerminalWidget::cursorGlyph);
        EXPECT_DOUBLE_EQ(texts[1].point.x, 10 + 0.6 * 13 * double(shown.size()));
        EXPECT_EQ(texts[1].color, texts[0].color);
    }
    // Committed rows keep their tones.
    EXPECT_EQ(texts.back().text, "> SYSTEM_INIT");
    EXPECT_EQ(texts.back().color, DrawUtil::drawColor(ctx.theme.secondary, &ctx.theme));
}

TEST(TerminalWidgetDraw, LineNeedingShapingIsDrawnWholeAndClippedToItsTypedPart)
{
    RandomSource random(23);
    TerminalWidget t(random);
    auto ctx = ambient();
    const std::string text = "> BUS A " + emDash + " REROUTED";
    t.ingestLogs({ text }, UrgencyLevel::nominal);
    t.update(0.0001, ctx);
    while (t.typedCharCount() < 10) // "> BUS A — "
        t.update(1.0 / 200, ctx);
    ASSERT_EQ(t.promptText(), "> BUS A " + emDash + " ");
    RecordingCanvas canvas;
    t.draw(canvas, { 0, 0, 300, 120 }, ctx);
    auto clips = canvas.opsOf(Kind::clipRect);
    ASSERT_EQ(clips.size(), 2u); // the body, then the typed part
    double typedWidth = 0.6 * 13 * 10; // ten characters, the dash counting one
    EXPECT_DOUBLE_EQ(clips[1].rect.maxX(), 10 + typedWidth);
    auto texts = bodyTexts(canvas);
    EXPECT_EQ(texts[0].text, text);
    if (t.cursorOn()) {
        EXPECT_DOUBLE_EQ(texts[1].point.x, 10 + typedWidth);
    }
    EXPECT_EQ(canvas.depth(), 0);
}

TEST(TerminalWidgetDraw, TitleNamesTheStatusWhenTheTerminalIsInvolved)
{
    RandomSource random(24);
    TerminalWidget t(random);
    auto involved = effectsFor(ScenarioBeat::peak, false, true);
    auto other = effectsFor(ScenarioBeat::peak, false, false);
    struct Case {
        RenderContext ctx;
        const char* title;
        gfx::Color color;
    };
    auto lcars = ThemePalette::palette(ThemeKind::lcars);
    auto cyan = ThemePalette::palette(ThemeKind::cyanHUD);
    auto quiet = ambient(ThemeKind::cyanHUD);
    quiet.urgency = UrgencyLevel::nominal;
    for (const auto& c :
        { Case { story(ScenarioBeat::peak, involved, "power"), "TERMINAL \u2014 REROUTING POWER", lcars.danger },
            Case { story(ScenarioBeat::peak, other, "power"), "TERMINAL", lcars.primary },
            Case { quiet, "TERMINAL", cyan.primary } }) {
        RecordingCanvas canvas;
        t.draw(canvas, { 0, 0, 300, 120 }, c.ctx);
        auto labels = canvas.opsOf(Kind::textInRect);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.title);
        EXPECT_EQ(labels[0].color, c.color);
        EXPECT_EQ(labels[0].rect, (gfx::Rect { 10, 100, 280, 16 }));
        EXPECT_EQ(labels[0].font.size, 14);
    }
    RecordingCanvas canvas;
    t.draw(canvas, { 0, 0, 300, 120 }, ambient(ThemeKind::cyanHUD, true, true));
    EXPECT_EQ(canvas.opsOf(Kind::textInRect)[0].font.size, 11);
    EXPECT_EQ(bodyTexts(canvas)[0].font, gfx::Font::monospaced(11));
}
