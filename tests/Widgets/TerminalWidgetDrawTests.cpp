/*
 * Draws a terminal panel into a recording canvas and compares the recorded operations with
 * worked-out positions, fonts and colours. Text enters through ingestLogs, is typed over time by
 * update and is then read by draw, so a test runs its updates before it draws. The title is
 * recorded as text in a rect and the body as text at points, which lets the tests tell them apart
 * by kind.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Widgets/DrawUtil.hpp"
#include "Widgets/TerminalTestSupport.hpp"
#include "Widgets/TerminalWidget.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace glimmer;
using namespace glimmer::test;
using gfx::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

namespace {

// Operations come back in drawing order, which the index sums below need: log rows from newest to
// oldest, then the prompt, then the cursor if it is lit.
std::vector<RecordingCanvas::Op> bodyTexts(const RecordingCanvas& canvas)
{
    return canvas.opsOf(Kind::text); // labels draw into rects; the body draws at points
}

}

TEST(TerminalWidgetDraw, ShortPanelShowsChromeAndTitleOnly)
{
    // 44 is the limit and still counts as short; 45 is just above it and gets one clip and some
    // body text.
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
    // Row k starts at 108 + 18k and is 18 high. With a title the clip ends at 106 + 170 = 276, so
    // row 8 (252 to 270) fits and row 9 would reach 288. Without one it ends at 292 and row 9
    // fits.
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
        // Twenty rows plus the two start lines exceed both row counts, so the height and not the
        // history sets the limit.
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
        // The rows, then "> " and the cursor: the log never meets the
        // prompt below it, and goes first as it changes less often.
        ASSERT_EQ(texts.size(), c.rows + 2);
        // The exact count above needs the cursor lit at this moment. The idle prompt is two
        // characters of 0.6 x 13 = 7.8 points, which puts the cursor at 75.6.
        const auto& prompt = texts[c.rows];
        EXPECT_EQ(prompt.text, "> ");
        EXPECT_EQ(prompt.point, (gfx::Point { 60, 108 }));
        EXPECT_EQ(prompt.font, gfx::Font::monospaced(13));
        EXPECT_EQ(prompt.color, ctx.theme.accent);
        EXPECT_EQ(texts[c.rows + 1].text, TerminalWidget::cursorGlyph);
        EXPECT_DOUBLE_EQ(texts[c.rows + 1].point.x, 60 + 2 * 0.6 * 13);
        // The newest line is nearest the prompt: k = 1 is ROW 19 at y = 126, k = 8 is ROW 12 at
        // 252.
        for (std::size_t k = 1; k <= c.rows; ++k) {
            const auto& op = texts[k - 1];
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
    // The tiny step moves the line from the queue to the prompt without completing a character.
    t.update(0.0001, ctx);
    while (t.typedCharCount() < 6)
        t.update(1.0 / 75, ctx);
    RecordingCanvas canvas;
    t.draw(canvas, { 0, 0, 300, 120 }, ctx);
    auto texts = bodyTexts(canvas);
    const std::size_t at = texts.size() - (t.cursorOn() ? 2 : 1); // the prompt, after the rows
    ASSERT_GE(at, 1u);
    // A frame of 1/75 s can finish two characters at the higher speeds, so the loop may stop at 6
    // or 7 and the expected text is read back from the widget.
    std::string shown(t.promptText());
    EXPECT_EQ(texts[at].text, shown);
    // Phosphor: every body colour goes through the tint.
    EXPECT_EQ(texts[at].color, DrawUtil::drawColor(ctx.theme.danger, &ctx.theme));
    if (t.cursorOn()) {
        EXPECT_EQ(texts[at + 1].text, TerminalWidget::cursorGlyph);
        EXPECT_DOUBLE_EQ(texts[at + 1].point.x, 10 + 0.6 * 13 * double(shown.size()));
        EXPECT_EQ(texts[at + 1].color, texts[at].color);
    }
    // Committed rows keep their tones; the oldest is the last row drawn.
    EXPECT_EQ(texts[at - 1].text, "> SYSTEM_INIT");
    EXPECT_EQ(texts[at - 1].color, DrawUtil::drawColor(ctx.theme.secondary, &ctx.theme));
}

TEST(TerminalWidgetDraw, LineNeedingShapingIsDrawnWholeAndClippedToItsTypedPart)
{
    RandomSource random(23);
    TerminalWidget t(random);
    auto ctx = ambient();
    const std::string text = "> BUS A " + emDash + " REROUTED";
    t.ingestLogs({ text }, UrgencyLevel::nominal);
    t.update(0.0001, ctx);
    // At no more than 95 characters a second a step adds less than half a character, so the loop
    // stops at exactly 10.
    while (t.typedCharCount() < 10) // "> BUS A — "
        t.update(1.0 / 200, ctx);
    ASSERT_EQ(t.promptText(), "> BUS A " + emDash + " ");
    RecordingCanvas canvas;
    t.draw(canvas, { 0, 0, 300, 120 }, ctx);
    auto clips = canvas.opsOf(Kind::clipRect);
    ASSERT_EQ(clips.size(), 2u); // the body, then the typed part
    // 10 x 7.8 = 78 points, so the clip ends at x = 88. Counted in bytes, the dash would be three
    // and the total 12.
    double typedWidth = 0.6 * 13 * 10; // ten characters, the dash counting one
    EXPECT_DOUBLE_EQ(clips[1].rect.maxX(), 10 + typedWidth);
    auto texts = bodyTexts(canvas);
    const std::size_t at = texts.size() - (t.cursorOn() ? 2 : 1); // the prompt, after the rows
    EXPECT_EQ(texts[at].text, text);
    if (t.cursorOn()) {
        EXPECT_DOUBLE_EQ(texts[at + 1].point.x, 10 + typedWidth);
    }
    EXPECT_EQ(canvas.depth(), 0);
}

TEST(TerminalWidgetDraw, TitleNamesTheStatusWhenTheTerminalIsInvolved)
{
    RandomSource random(24);
    TerminalWidget t(random);
    // Both stories are at their peak with critical urgency; being listed in the effects is what
    // brings in the headline and the danger colour.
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
        { Case { story(involved, ScenarioCategory::power), "TERMINAL \u2014 REROUTING POWER", lcars.danger },
            Case { story(other, ScenarioCategory::power), "TERMINAL", lcars.primary },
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
