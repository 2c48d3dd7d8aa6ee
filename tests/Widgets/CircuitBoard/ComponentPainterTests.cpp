/*
 * Draws one component at a time with ComponentPainter onto a RecordingCanvas and checks the
 * recorded operations instead of pixels. A test builds its component with part(), paints it
 * through paint(), then filters the recording by kind with opsOf(). The filtered list keeps paint
 * order, so the tests read fill 0 as the body and fill 1 as the pins of a chip or header. Changing
 * that order in the painter breaks these tests even if the picture looks the same.
 */
#include "Support/RecordingCanvas.hpp"
#include "Widgets/CircuitBoard/ComponentPainter.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmer;
using gfx::Color;
using gfx::RecordingCanvas;
using Component = CircuitBoard::Component;
using Kind = RecordingCanvas::Kind;

namespace {

RenderContext contextFor(ThemeKind theme, bool preview = false)
{
    return { .theme = ThemePalette::palette(theme), .isPreview = preview };
}

// The canvas and painter are new on each call, so no operation carries over from an earlier
// drawing. The canvas comes back by value, which lets a test paint twice and compare the two
// recordings.
RecordingCanvas paint(
    const Component& c, const gfx::Rect& body, ThemeKind theme = ThemeKind::cyanHUD, bool preview = false)
{
    RecordingCanvas canvas;
    ComponentPainter painter;
    painter.draw(canvas, c, body, contextFor(theme, preview));
    return canvas;
}

Component part(CompKind kind, bool horizontal = true, int pins = 2, bool fault = false, std::string label = "U1")
{
    // The braces fill Component by position, in an order that differs from this function's
    // parameters. horizontal and fault are neighbouring bools, so swapping them would still
    // compile. The first two members stay empty because the drawing rectangle goes to draw()
    // separately.
    return { {}, {}, kind, pins, std::move(label), horizontal, fault };
}

// Each separate shape in a path begins with one move, so counting moves counts shapes even when
// many are filled in a single call. Four pins in one fill give 4.
int subpaths(const RecordingCanvas::Op& op)
{
    return static_cast<int>(std::count_if(op.elements.begin(), op.elements.end(),
        [](const gfx::Path::Element& e) { return e.op == gfx::Path::Op::move; }));
}

// The bounding box of a recorded path's points (control points included).
gfx::Rect bounds(const RecordingCanvas::Op& op)
{
    // The limits start inside out so that the first point replaces all four. A path without usable
    // points therefore yields a width and height of -2e9, not an empty rectangle.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& e : op.elements) {
        // Close and arc elements add nothing to the box, so the extent of an arc is not covered.
        if (e.op == gfx::Path::Op::close || e.op == gfx::Path::Op::arc)
            continue;
        x0 = std::min(x0, e.p.x), y0 = std::min(y0, e.p.y), x1 = std::max(x1, e.p.x), y1 = std::max(y1, e.p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

// Later expectations are worked out from these edges, x 100 to 160 and y 100 to 140, and are
// written as literals. Moving or resizing the body means changing them too.
const gfx::Rect body { 100, 100, 60, 40 };

} // namespace

// Every kind paints its body first in its own colour, then its details.
TEST(ComponentPainter, EachKindPaintsItsBodyAndDetails)
{
    const ThemePalette t = ThemePalette::palette(ThemeKind::cyanHUD);
    const ThemePalette p = ThemePalette::palette(ThemeKind::phosphor);
    // fills and strokes count drawing calls, not shapes: a chip's eight pins are one fill.
    // Resistor, electrolytic capacitor and inductor appear twice because their fixed colours under
    // cyanHUD give way to palette colours under phosphor.
    struct Row {
        CompKind kind;
        ThemeKind theme;
        Color bodyColour;
        int fills;
        int strokes;
        std::vector<std::string> texts;
    } rows[] = {
        { CompKind::icDIP, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.92), 3, 0, { "U1" } },
        { CompKind::icSOIC, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.92), 3, 0, { "U1" } },
        { CompKind::icQFP, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.92), 3, 0, { "U1" } },
        { CompKind::resistor, ThemeKind::cyanHUD, Color::rgb(0.55, 0.38, 0.22, 0.95), 4, 0, {} },
        { CompKind::resistor, ThemeKind::phosphor, p.secondary.withAlpha(0.85), 4, 0, {} },
        { CompKind::capCeramic, ThemeKind::cyanHUD, t.secondary.withAlpha(0.85), 1, 1, {} },
        { CompKind::capElectrolytic, ThemeKind::cyanHUD, Color::rgb(0.15, 0.2, 0.55, 0.95), 3, 0, {} },
        { CompKind::capElectrolytic, ThemeKind::phosphor, p.panelFill.withAlpha(0.95), 3, 0, {} },
        { CompKind::diode, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.9), 2, 0, {} },
        { CompKind::led, ThemeKind::cyanHUD, t.danger.withAlpha(0.75), 3, 0, {} },
        { CompKind::inductor, ThemeKind::cyanHUD, Color::rgb(0.35, 0.28, 0.18, 0.95), 1, 1, {} },
        { CompKind::inductor, ThemeKind::phosphor, p.mutedText.withAlpha(0.65), 1, 1, {} },
        { CompKind::crystal, ThemeKind::cyanHUD, t.mutedText.withAlpha(0.85), 2, 0, { "XTAL" } },
        { CompKind::transistor, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.9), 2, 0, { "U1" } },
        { CompKind::header, ThemeKind::cyanHUD, t.panelStroke.withAlpha(0.85), 2, 0, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(toString(row.kind)) + " in " + std::string(toString(row.theme)));
        auto canvas = paint(part(row.kind, true, 8), body, row.theme);
        auto fills = canvas.opsOf(Kind::fill);
        // This must stop the test on a mismatch, since the next check indexes the list.
        ASSERT_EQ(static_cast<int>(fills.size()), row.fills);
        EXPECT_EQ(fills[0].color, row.bodyColour);
        EXPECT_EQ(static_cast<int>(canvas.opsOf(Kind::stroke).size()), row.strokes);
        EXPECT_EQ(canvas.texts(), row.texts);
        if (row.kind != CompKind::header) {
            // A faulted part turns the body danger-coloured; the header never does.
            auto faulted = paint(part(row.kind, true, 8, true), body, row.theme);
            // The fault colour comes from the palette of the row's own theme. Its alpha is 0.85
            // whatever the healthy body used, so a resistor goes from 0.95 to 0.85.
            const ThemePalette& th = row.theme == ThemeKind::phosphor ? p : t;
            EXPECT_EQ(faulted.opsOf(Kind::fill)[0].color, th.danger.withAlpha(0.85));
        }
    }
}

TEST(ComponentPainter, AFaultedPartGetsWarningBracketsFivePointsOut)
{
    const ThemePalette t = ThemePalette::palette(ThemeKind::lcars);
    // A healthy icQFP has no strokes, so the single stroke found on the faulted one can only be
    // the brackets.
    auto calm = paint(part(CompKind::icQFP, true, 44), body, ThemeKind::lcars);
    EXPECT_TRUE(calm.opsOf(Kind::stroke).empty());
    auto faulted = paint(part(CompKind::icQFP, true, 44, true), body, ThemeKind::lcars);
    auto strokes = faulted.opsOf(Kind::stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].color, t.warning);
    // Five points on each side of the 60 by 40 body: 100 - 5 = 95, 60 + 10 = 70 and 40 + 10 = 50.
    EXPECT_EQ(bounds(strokes[0]), (gfx::Rect { 95, 95, 70, 50 }));
    EXPECT_EQ(subpaths(strokes[0]), 4);
}

TEST(ComponentPainter, ChipPinsFollowThePinCountAndOrientation)
{
    // The pin count is shared between the sides, with a minimum for each: 64 over four sides is
    // 16, but 12 gives 4 per side instead of 3, and 3 pins on a two-sided chip still give 2 per
    // side.
    struct Row {
        CompKind kind;
        int pins;
        bool horizontal;
        int perSide;
        int sides;
    } rows[] = {
        { CompKind::icQFP, 64, true, 16, 4 },
        { CompKind::icQFP, 44, true, 11, 4 },
        { CompKind::icQFP, 32, true, 8, 4 },
        { CompKind::icQFP, 12, true, 4, 4 },
        { CompKind::icDIP, 24, true, 12, 2 },
        { CompKind::icDIP, 24, false, 12, 2 },
        { CompKind::icSOIC, 6, false, 3, 2 },
        { CompKind::icSOIC, 3, true, 2, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(toString(row.kind)) + " " + std::to_string(row.pins));
        // Plain auto copies the operation, which is needed because the canvas it came from is
        // destroyed at the end of this statement.
        auto pins = paint(part(row.kind, row.horizontal, row.pins), body).opsOf(Kind::fill)[1];
        EXPECT_EQ(subpaths(pins), row.perSide * row.sides);
        gfx::Rect box = bounds(pins);
        // How far pins stick out of the body. A DIP or QFP therefore reaches from 95.8 to 164.2
        // across, and a SOIC with pins left and right from 96.8 to 163.2.
        double len = row.kind == CompKind::icSOIC ? 3.2 : 4.2;
        if (row.sides == 4) {
            EXPECT_DOUBLE_EQ(box.minX(), 100 - len);
            EXPECT_DOUBLE_EQ(box.minY(), 100 - len);
            EXPECT_DOUBLE_EQ(box.maxX(), 160 + len);
            EXPECT_DOUBLE_EQ(box.maxY(), 140 + len);
        } else if (row.horizontal) {
            // Along the long sides, top and bottom.
            EXPECT_DOUBLE_EQ(box.minY(), 100 - len);
            EXPECT_DOUBLE_EQ(box.maxY(), 140 + len);
            // Pins along the top and bottom must start inside the left edge. Pins placed on the
            // wrong sides would put minX left of 100.
            EXPECT_GT(box.minX(), 100);
        } else {
            EXPECT_DOUBLE_EQ(box.minX(), 100 - len);
            EXPECT_DOUBLE_EQ(box.maxX(), 160 + len);
            EXPECT_GT(box.minY(), 100);
        }
    }
}

TEST(ComponentPainter, ChipLabelsShrinkToEightAndStopAtThePanelSize)
{
    // Only the 30 by 35 body gives a size between the limits, so it alone tests the scaling. The
    // others hit the floor of 8, the cap of 12, or the preview cap of 10.
    struct Row {
        gfx::Rect body;
        bool preview;
        double size;
    } rows[] = {
        { { 0, 0, 20, 10 }, false, 8 },
        { { 0, 0, 30, 35 }, false, 8.4 },
        { { 0, 0, 200, 120 }, false, 12 },
        { { 0, 0, 200, 120 }, true, 10 },
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(ComponentPainter::chipLabelSize(row.body, row.preview), row.size, 1e-12);
        auto texts = paint(part(CompKind::icDIP, true, 8, false, "ATMEGA"), row.body, ThemeKind::cyanHUD, row.preview)
                         .opsOf(Kind::text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(texts[0].font.size, row.size, 1e-12);
        EXPECT_EQ(texts[0].text, "ATMEGA");
        // Centred on the body: 0.6 em a character and 1.2 em a line on this canvas.
        EXPECT_NEAR(texts[0].point.x, row.body.midX() - 0.6 * row.size * 6 / 2, 1e-9);
    }
}

TEST(ComponentPainter, AnEightPinHeaderSpacesItsPinsInNinths)
{
    auto pins = paint(part(CompKind::header, true, 8), { 0, 0, 90, 20 }).opsOf(Kind::fill)[1];
    ASSERT_EQ(subpaths(pins), 8);
    // Counting starts at 1 because no pin sits on the body's edge: 90 / 9 puts the pins at 10, 20
    // and so on to 80. Each outline starts 1.5 to the left, the first at 8.5.
    int i = 1;
    for (const auto& e : pins.elements) {
        if (e.op != gfx::Path::Op::move)
            continue;
        EXPECT_DOUBLE_EQ(e.p.x, 10.0 * i - 1.5);
        EXPECT_DOUBLE_EQ(e.p.y, -3);
        ++i;
    }
    // The 20-point body plus 3 points of pin above and below.
    EXPECT_EQ(bounds(pins).h(), 26);
    // Fewer than three pins still shows two.
    EXPECT_EQ(subpaths(paint(part(CompKind::header, true, 1), { 0, 0, 90, 20 }).opsOf(Kind::fill)[1]), 2);
}
