/*
 * Checks the shared drawing helpers in DrawUtil, from labels, tinting and brackets to panel
 * chrome, titles and reusable paths. Drawing helpers get a RecordingCanvas and are judged by the
 * order, geometry and style of what it records; the others are judged by their return values. The
 * panel tests describe a situation through context(), where the story's effects, the current beat
 * and the urgency are separate inputs that together decide accent and title. The y axis points up,
 * so a panel's top edge is its maxY.
 */
#include "Support/RecordingCanvas.hpp"
#include "Widgets/DrawUtil.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace glimmer;
using gfx::Color;
using gfx::RecordingCanvas;
using gfx::Rect;
using Kind = RecordingCanvas::Kind;

namespace {
// Tinted channels are products of fractions, so they are compared with a tolerance. Colours
// expected to pass through untouched are compared with == elsewhere.
void expectColor(Color c, double r, double g, double b, double a)
{
    EXPECT_NEAR(c.r, r, 1e-9);
    EXPECT_NEAR(c.g, g, 1e-9);
    EXPECT_NEAR(c.b, b, 1e-9);
    EXPECT_NEAR(c.a, a, 1e-9);
}
const ThemePalette lcars = ThemePalette::palette(ThemeKind::lcars);
const ThemePalette cyan = ThemePalette::palette(ThemeKind::cyanHUD);
const ThemePalette phosphor = ThemePalette::palette(ThemeKind::phosphor);
}

TEST(DrawUtilLabel, DrawsNothingWhenEmptyOrTooSmall)
{
    // One canvas serves all three calls, so an operation from any of them fails the final check. A
    // rectangle only 1 point wide or high counts as too small.
    RecordingCanvas c;
    DrawUtil::label(c, "", Rect { 0, 0, 100, 20 }, lcars, 12);
    DrawUtil::label(c, "X", Rect { 0, 0, 1, 20 }, lcars, 12);
    DrawUtil::label(c, "X", Rect { 0, 0, 100, 1 }, lcars, 12);
    EXPECT_TRUE(c.ops().empty());
}

TEST(DrawUtilLabel, SizeFontAndColourRules)
{
    struct Case {
        double size;
        double expected;
    };
    // Sizes below 8 are raised to 8, and NaN or infinity becomes 12. HELLO at 14 points is 42
    // wide, so the 100-point rectangle never forces a smaller font here.
    for (auto k : { Case { 4, 8 }, Case { std::numeric_limits<double>::quiet_NaN(), 12 },
             Case { std::numeric_limits<double>::infinity(), 12 }, Case { 14, 14 } }) {
        RecordingCanvas c;
        DrawUtil::label(c, "HELLO", Rect { 0, 0, 100, 20 }, lcars, k.size);
        ASSERT_EQ(c.ops().size(), 1u);
        EXPECT_EQ(c.ops()[0].font.size, k.expected);
    }

    // The theme picks the font, system semibold for lcars and monospaced bold for cyanHUD. The
    // colour comes from the last argument, or from the theme's muted text when that is left out.
    RecordingCanvas c;
    DrawUtil::label(c, "A", Rect { 0, 0, 50, 20 }, lcars, 12);
    DrawUtil::label(c, "B", Rect { 0, 0, 50, 20 }, cyan, 12, Color::rgb(0.1, 0.2, 0.3));
    ASSERT_EQ(c.ops().size(), 2u);
    expectColor(c.ops()[0].color, 0.75, 0.75, 0.75, 1); // lcars mutedText
    EXPECT_EQ(c.ops()[0].font.family, gfx::FontFamily::system);
    EXPECT_EQ(c.ops()[0].font.weight, gfx::FontWeight::semibold);
    expectColor(c.ops()[1].color, 0.1, 0.2, 0.3, 1);
    EXPECT_EQ(c.ops()[1].font.family, gfx::FontFamily::monospaced);
    EXPECT_EQ(c.ops()[1].font.weight, gfx::FontWeight::bold);
    EXPECT_EQ(c.ops()[1].align, gfx::TextAlign::left);
}

// A label is one line: one wider than its rect steps down half a point at a
// time to fit, but not below 8 points; past that it wraps, and the recording
// canvas shows which lines a reader sees. 0.6 em a character.
TEST(DrawUtilLabel, WideTextStepsDownToFitThenWraps)
{
    // At 130 wide, 11 points would need 20 × 6.6 = 132, so the size settles at 10.5, which needs
    // 126. At 80 even the floor needs 96, so the text wraps; two lines of 9.6 exceed the height of
    // 16, and only the first shows.
    struct Case {
        double width;
        double size;
        std::vector<std::string> lines;
    } cases[] = {
        { 200, 14, { "DATASTREAM REPAIRING" } }, // 20 × 8.4 = 168: fits
        { 150, 12.5, { "DATASTREAM REPAIRING" } }, // 20 × 7.5 = 150
        { 130, 10.5, { "DATASTREAM REPAIRING" } }, { 96, 8, { "DATASTREAM REPAIRING" } }, // the floor, exactly
        { 80, 8, { "DATASTREAM" } }, // past the floor: wraps, one whole line shows
    };
    for (const auto& k : cases) {
        RecordingCanvas c;
        DrawUtil::label(c, "DATASTREAM REPAIRING", Rect { 0, 0, k.width, 16 }, lcars, 14);
        ASSERT_EQ(c.ops().size(), 1u);
        EXPECT_DOUBLE_EQ(c.ops()[0].font.size, k.size) << k.width;
        EXPECT_EQ(c.ops()[0].lines, k.lines) << k.width;
        // Only the font adapts: the rectangle reaches the canvas unchanged.
        EXPECT_EQ(c.ops()[0].rect, (Rect { 0, 0, k.width, 16 }));
    }
}

TEST(DrawUtilDrawColor, PhosphorTintByLuminance)
{
    // The tint is scaled by luminance, so white, at 1, shows the full phosphor green. Black at
    // 0.06 gives 0.98 × 0.06 = 0.0588 in the green channel. The alpha of the input is kept.
    expectColor(DrawUtil::drawColor(Color::white(), &phosphor), 0.22, 0.98, 0.3, 1);
    // Black is raised to a luminance of 0.06 so it still glows faintly.
    expectColor(DrawUtil::drawColor(Color::black(0.4), &phosphor), 0.0132, 0.0588, 0.018, 0.4);
    // With a theme other than phosphor, or with no theme at all, the colour must come back exactly
    // as given.
    Color odd = Color::rgb(0.9, 0.1, 0.4, 0.5);
    EXPECT_EQ(DrawUtil::drawColor(odd, &lcars), odd);
    EXPECT_EQ(DrawUtil::drawColor(odd), odd);
    // A colour that was never valid falls back to white.
    EXPECT_EQ(DrawUtil::drawColor(Color::rgb(std::nan(""), 0, 0)), Color::white());
}

TEST(DrawUtilCornerBrackets, FourLShapesInOnePath)
{
    RecordingCanvas c;
    DrawUtil::drawCornerBrackets(c, Rect { 10, 20, 100, 50 }, Color::rgb(1, 0, 0), 8);
    auto strokes = c.opsOf(Kind::stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_DOUBLE_EQ(strokes[0].lineWidth, 1.2);
    const auto& e = strokes[0].elements;
    // Three points for each of the four corners, a start and two line ends. The checks below index
    // up to 11, so a shorter path has to stop the test here.
    ASSERT_EQ(e.size(), 12u);
    // Top-left: down the left edge to the corner, then along the top.
    EXPECT_EQ(e[0].p, (gfx::Point { 10, 62 }));
    EXPECT_EQ(e[1].p, (gfx::Point { 10, 70 }));
    EXPECT_EQ(e[2].p, (gfx::Point { 18, 70 }));
    // Bottom-right ends 8 points up the right edge.
    EXPECT_EQ(e[11].p, (gfx::Point { 110, 28 }));
}

TEST(DrawUtilTerminalChrome, StylesFillOutlineAndBrackets)
{
    Rect r { 0, 0, 100, 60 };
    struct Case {
        TerminalChromeStyle style;
        double fillAlpha;
        int strokes; // outline + brackets
        double bracket;
        Color bracketColor;
    };
    // The frame is inset 3 points on each side, so 100 by 60 becomes 94 by 54 and the bracket
    // lengths are 0.09, 0.1 and 0.11 of 94. The brackets of thinBorder stay primary even though
    // the urgency is critical.
    const Case cases[] {
        { TerminalChromeStyle::filled, 0.5, 2, 0.09 * 94, lcars.danger.withAlpha(0.85) },
        { TerminalChromeStyle::thinBorder, 0.28, 2, 9.4, lcars.primary.withAlpha(0.95) },
        { TerminalChromeStyle::bracketsOnly, 0.22, 1, 10.34, lcars.danger.withAlpha(0.92) },
    };
    for (const auto& k : cases) {
        RecordingCanvas c;
        DrawUtil::drawTerminalChrome(c, r, k.style, lcars, UrgencyLevel::critical);
        auto fills = c.opsOf(Kind::fill);
        ASSERT_EQ(fills.size(), 1u);
        // The fill takes its channels from the theme's panel fill, but its alpha from the style.
        expectColor(fills[0].color, lcars.panelFill.r, lcars.panelFill.g, lcars.panelFill.b, k.fillAlpha);
        auto strokes = c.opsOf(Kind::stroke);
        ASSERT_EQ(static_cast<int>(strokes.size()), k.strokes);
        // The outline is stroked before the brackets, so the last stroke is the brackets whether
        // or not the style has an outline.
        const auto& brackets = strokes.back();
        EXPECT_EQ(brackets.color, k.bracketColor);
        // The first bracket runs from (minX, maxY - n) to the inner corner.
        EXPECT_NEAR(57 - brackets.elements[0].p.y, k.bracket, 1e-9);
        if (k.strokes == 2) {
            EXPECT_EQ(strokes[0].color.r, lcars.danger.r); // the outline follows the urgency
        }
    }
}

namespace {
// The beat is passed apart from effects, which has a beat of its own. A caller setting up a story
// has to give both, along with the matching urgency.
RenderContext context(const ThemePalette& theme, const ScenarioEffects& effects, std::optional<ScenarioBeat> beat,
    UrgencyLevel u, bool chrome, bool focused)
{
    return RenderContext { .theme = theme,
        .urgency = u,
        .focused = focused,
        .showPanelChrome = chrome,
        .scenarioBeat = beat,
        .effects = effects };
}
}

TEST(PanelRules, AccentFollowsInvolvement)
{
    ScenarioEffects involved;
    // The story needs a beat as well as a list of involved kinds. Only gauge is listed, so radar
    // stands for a bystander and keeps the calm accent despite the critical urgency.
    involved.beat = ScenarioBeat::peak;
    involved.involvedKinds = { WidgetKind::gauge };
    auto c = context(lcars, involved, ScenarioBeat::peak, UrgencyLevel::critical, true, false);
    EXPECT_EQ(DrawUtil::panelAccent(WidgetKind::gauge, c), lcars.danger);
    EXPECT_EQ(DrawUtil::panelAccent(WidgetKind::radar, c), lcars.primary); // uninvolved, even at the peak
    // Outside a story the context's urgency stands for everyone.
    auto ambient = context(lcars, ScenarioEffects::idle(), std::nullopt, UrgencyLevel::elevated, true, false);
    EXPECT_EQ(DrawUtil::panelAccent(WidgetKind::radar, ambient), lcars.warning);
}

TEST(PanelRules, ChromeByLayoutAndFocus)
{
    // These effects carry no story, so the accent in the cases below depends on urgency alone:
    // danger when critical, primary when nominal.
    ScenarioEffects fx;
    Rect r { 0, 0, 200, 100 };
    {
        RecordingCanvas c; // chrome, not focused
        DrawUtil::drawPanelChrome(
            c, r, WidgetKind::radar, context(lcars, fx, std::nullopt, UrgencyLevel::nominal, true, false));
        ASSERT_EQ(c.opsOf(Kind::fill).size(), 1u);
        expectColor(c.opsOf(Kind::fill)[0].color, 0.08, 0.1, 0.18, 0.85);
        // Without focus the outline uses the neutral panel stroke and not the accent.
        EXPECT_EQ(c.opsOf(Kind::stroke)[0].color, lcars.panelStroke.withAlpha(0.55));
        EXPECT_EQ(c.opsOf(Kind::stroke)[0].lineWidth, 1);
    }
    {
        RecordingCanvas c; // chrome, focused: accent outline of width 2
        DrawUtil::drawPanelChrome(
            c, r, WidgetKind::radar, context(cyan, fx, std::nullopt, UrgencyLevel::critical, true, true));
        expectColor(c.opsOf(Kind::fill)[0].color, 0.02, 0.08, 0.12, 0.55);
        EXPECT_EQ(c.opsOf(Kind::stroke)[0].color, cyan.danger);
        EXPECT_EQ(c.opsOf(Kind::stroke)[0].lineWidth, 2);
    }
    {
        RecordingCanvas c; // no chrome, focused: brackets only
        DrawUtil::drawPanelChrome(
            c, r, WidgetKind::radar, context(cyan, fx, std::nullopt, UrgencyLevel::nominal, false, true));
        EXPECT_TRUE(c.opsOf(Kind::fill).empty());
        // Without chrome, focus is shown by brackets alone, in the accent at reduced strength, and
        // nothing is filled behind the widget.
        ASSERT_EQ(c.opsOf(Kind::stroke).size(), 1u);
        EXPECT_EQ(c.opsOf(Kind::stroke)[0].color, cyan.primary.withAlpha(0.7));
    }
    {
        RecordingCanvas c; // neither: straight onto the background grid
        DrawUtil::drawPanelChrome(
            c, r, WidgetKind::radar, context(cyan, fx, std::nullopt, UrgencyLevel::nominal, false, false));
        EXPECT_TRUE(c.ops().empty());
    }
}

TEST(PanelRules, InvolvedTitleSwitchesWithTheStoryAndKeepsItsBuffer)
{
    ScenarioEffects involved;
    involved.beat = ScenarioBeat::peak;
    involved.involvedKinds = { WidgetKind::gauge };
    auto c = context(lcars, involved, ScenarioBeat::peak, UrgencyLevel::critical, true, false);
    // context() has no parameter for the phrase, so it is added afterwards.
    c.statusPhrase = "OVERLOAD";
    // The caller owns this string and passes it to each call, so that an unchanged title can be
    // kept from one frame to the next.
    std::string cache;
    // During a story the involved widget's title is the second text, the separator and the status
    // phrase; otherwise it is the first text alone.
    EXPECT_EQ(DrawUtil::involvedTitle(cache, WidgetKind::gauge, c, "GAUGE", "GAUGE", " — "), "GAUGE — OVERLOAD");
    const char* buffer = cache.data();
    EXPECT_EQ(DrawUtil::involvedTitle(cache, WidgetKind::gauge, c, "GAUGE", "GAUGE", " — "), "GAUGE — OVERLOAD");
    EXPECT_EQ(cache.data(), buffer); // a steady title is not rebuilt
    // Radar is not involved, so it gets its plain title and the SWEEP prefix goes unused.
    EXPECT_EQ(DrawUtil::involvedTitle(cache, WidgetKind::radar, c, "RADAR", "SWEEP — "), "RADAR");
    // Only the context's beat is cleared, while the effects still say peak. That is enough to
    // bring back the plain title.
    c.scenarioBeat = std::nullopt;
    EXPECT_EQ(DrawUtil::involvedTitle(cache, WidgetKind::gauge, c, "GAUGE", "GAUGE", " — "), "GAUGE");
}

// A helper that calls another between building its path and stroking it must
// not find its path emptied or extended by the callee.
TEST(DrawUtilScratchPath, NestedBorrowsGetTheirOwnPaths)
{
    // Outlives the inner scope so that the address can be compared once the path has been given
    // back.
    gfx::Path* outerAddress = nullptr;
    {
        // A path is on loan for as long as its ScratchPath lives, so the braces in this test
        // decide when each one is returned.
        DrawUtil::ScratchPath outer;
        outerAddress = &*outer;
        outer->appendRect({ 0, 0, 10, 10 });
        const auto before = outer->elements().size();
        {
            RecordingCanvas canvas;
            // Builds and strokes a path of its own while outer is still on loan with a rectangle
            // in it, which must not disturb outer's elements.
            DrawUtil::drawCornerBrackets(canvas, { 0, 0, 50, 50 }, Color::white(), 5);
            DrawUtil::ScratchPath inner;
            // Two live loans must never share a path, or filling the inner one would alter the
            // outer.
            EXPECT_NE(&*inner, &*outer);
            EXPECT_TRUE(inner->elements().empty());
        }
        EXPECT_EQ(outer->elements().size(), before);
    }
    // With both earlier loans ended, the first path is lent again. It must arrive empty although
    // outer left a rectangle in it.
    DrawUtil::ScratchPath again; // the outermost path is reused, cleared
    EXPECT_EQ(&*again, outerAddress);
    EXPECT_TRUE(again->elements().empty());
}

TEST(PanelRules, TitleBandsSitUnderThePanelsTopEdge)
{
    using Band = DrawUtil::TitleBand;
    struct Case {
        const char* what;
        Rect panel;
        Band band;
        Rect expected;
    };
    // By default the band is inset 8 points at the sides, is 16 high, and has its lower edge 18
    // below the panel's top: 20 + 200 - 18 = 202, with width 300 - 16 = 284. maxWidth is only an
    // upper limit, so a 150-wide panel gives 134 and not 140.
    const Case cases[] = {
        { "usual", { 10, 20, 300, 200 }, {}, { 18, 202, 284, 16 } },
        { "narrow inset", { 10, 20, 300, 200 }, { .inset = 6 }, { 16, 202, 288, 16 } },
        { "taller band", { 10, 20, 300, 200 }, { .drop = 20, .height = 18 }, { 18, 200, 284, 18 } },
        { "capped on a wide panel", { 0, 0, 300, 100 }, { .maxWidth = 160 }, { 8, 82, 160, 16 } },
        { "cap unused on a narrow panel", { 0, 0, 120, 100 }, { .maxWidth = 160 }, { 8, 82, 104, 16 } },
        { "140-point band in a panel just too narrow for it", { 0, 0, 150, 100 }, { .maxWidth = 140 },
            { 8, 82, 134, 16 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawUtil::titleRect(c.panel, c.band), c.expected) << c.what;
}
