/*
 * Records canvas calls into a DrawList and checks what can be done with the recording: replay it
 * whole, in part or for its state alone, compare it with another list, and ask it which area a
 * list or a call inks. Two small panels, one of paths and text and one of cells and a glyph run,
 * supply most of the recorded calls. Lists that hold text are first reset with a canvas that
 * measures it. Pixel checks end the frame on each canvas before its image is read, and exact ones
 * compare the raw surface bytes. Expected bounds are mostly worked out by hand from the geometry.
 */
#include "Gfx/DrawList.hpp"
#include "Support/NullCanvas.hpp"
#include "Support/Pixels.hpp"
#include "Support/RecordingCanvas.hpp"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

// Paths, a clip, a transform and text: the kinds of calls a panel makes.
void busyPanel(Canvas& c)
{
    c.setFillColor(Color::rgb(0.2, 0.6, 0.9, 0.8));
    c.fill(Path::roundedRect({ 10, 10, 80, 40 }, 6, 6));
    CanvasStateSaver saver(c);
    // The clip is set before the translation and rotation, so it stays an upright box of x 20 to
    // 80 and y 5 to 65 in the panel's own points.
    c.clipToRect({ 20, 5, 60, 60 });
    c.translate(50, 30);
    c.concat(AffineTransform::rotation(0.4));
    Path p;
    p.moveTo({ -30, 0 });
    p.curveTo({ 30, 0 }, { -10, 25 }, { 10, -25 });
    p.arc({ 0, 0 }, 12, 0, 270, true);
    p.setLineWidth(2.5);
    c.setStrokeColor(Color::rgb(1, 0.5, 0));
    c.stroke(p);
    c.drawText("PANEL 7", Point { -20, -5 }, Font::system(11), Color::white());
    c.drawText(
        "wrapped words in a box", Rect { -25, -30, 50, 20 }, Font::monospaced(9), Color::white(0.7), TextAlign::center);
}

// A grid of cells in a few colours and a glyph run over it, as bit panels draw.
void cellPanel(Canvas& c, Color hot = Color::rgb(1, 0.2, 0.1, 0.85))
{
    // Neighbours stand 2 points apart across (4.3 + 9.1 = 13.4, next at 15.4) and 2.2 apart
    // upwards, so at scale 1 and above no two cells share a pixel.
    const Rect cells[] { { 4.3, 4.2, 9.1, 8.2 }, { 15.4, 4.2, 9.1, 8.2 }, { 26.5, 4.2, 9.1, 8.2 },
        { 4.3, 14.6, 9.1, 8.2 }, { 15.4, 14.6, 9.1, 8.2 }, { 26.5, 14.6, 9.1, 8.2 } };
    // Cell 3 is left out. Colour 1 is the highest index in use whatever `hot` is, so the fill
    // colour left behind does not depend on `hot`.
    const std::uint8_t colourOf[] { 0, 1, 1, Canvas::noColour, 0, 1 };
    const Color colours[] { hot, Color::rgb(0.3, 0.9, 1, 0.6) };
    c.fillCells(cells, 1.5, colourOf, colours);
    // Each point lies 1.8 across and 1.1 up from a cell's corner: cells 0, 1 and 5, all of them
    // cells that are filled.
    const Point ones[] { { 6.1, 5.3 }, { 17.2, 5.3 }, { 28.3, 15.7 } };
    c.drawTextAtPoints("1", ones, Font::system(8, FontWeight::semibold), Color::white(0.9));
}

// Both canvases must have the same size and scale, since the byte count comes from `a` alone.
// Callers end the frame on both first, so that the surface data holds what was drawn.
bool sameBytes(const ImageCanvas& a, const ImageCanvas& b)
{
    std::size_t n = static_cast<std::size_t>(a.image.stride()) * a.image.height();
    return std::memcmp(
               cairo_image_surface_get_data(a.image.surface()), cairo_image_surface_get_data(b.image.surface()), n)
        == 0;
}

} // namespace

TEST(DrawList, ReplayDrawsWhatDrawingDirectlyDraws)
{
    // The replay must hold at both scales because the list records points, not pixels, and the
    // canvas it is played to turns them into pixels.
    for (double scale : { 1.0, 2.0 }) {
        PixelCanvas direct(100, 70, scale), replayed(100, 70, scale);
        busyPanel(direct.canvas);
        cellPanel(direct.canvas);
        DrawList list;
        // The canvas given to reset matters beyond this call: text is measured with it, and it
        // decides whether nearly equal colours compare as equal.
        list.reset(replayed.canvas);
        busyPanel(list);
        cellPanel(list);
        list.replay(replayed.canvas);
        direct.endFrame();
        replayed.endFrame();
        EXPECT_TRUE(sameBytes(direct, replayed)) << "scale " << scale;
    }
}

// A zoomed board records far more than its clip shows: what the clip hides
// is not played at all, yet every call after it sees the state it left.
TEST(DrawList, CallsTheClipsHideAreNotPlayed)
{
    PixelCanvas measurer(100, 70);
    DrawList list;
    list.reset(measurer.canvas);
    list.save();
    // Visible is x 0 to 40 and y 0 to 30 until the restore; the calls marked hidden below start at
    // x 50 or further right.
    list.clipToRect({ 0, 0, 40, 30 });
    list.setFillColor(Color::rgb(1, 0, 0));
    list.fill(Path::rect({ 60, 40, 10, 10 })); // hidden
    const Rect cells[] { { 50, 5, 8, 8 } };
    const std::uint8_t colourOf[] { 0 };
    const Color colours[] { Color::rgb(0, 1, 0) };
    list.fillCells(cells, 0, colourOf, colours); // hidden, but leaves its colour
    list.drawText("FAR", Point { 70, 10 }, Font::system(11), Color::white()); // hidden
    // Inside the clip, so it is played. Its colour must be the green the hidden cells left, not
    // the red set before them.
    list.fillRect({ 5, 5, 10, 10 });
    list.restore();
    // The same place as the hidden path, but the clip ended with the restore, so this one has to
    // be played.
    list.fillRect({ 60, 40, 10, 10 });

    // This canvas logs the calls it receives, so the test sees which calls were played rather than
    // which pixels resulted.
    RecordingCanvas played;
    list.replay(played);
    std::vector<RecordingCanvas::Kind> kinds;
    for (const auto& op : played.ops())
        kinds.push_back(op.kind);
    using K = RecordingCanvas::Kind;
    // Of the nine drawing and state calls around the hidden ones, the save, clip and restore must
    // survive with the two visible fills. Setting a colour has no entry of its own here; it shows
    // in the colour of the fill that uses it.
    EXPECT_EQ(kinds, (std::vector { K::save, K::clipRect, K::fillRect, K::restore, K::fillRect }));
    // Entry 2 is the first fillRect. Green proves that skipping fillCells still passed on the fill
    // colour it leaves.
    EXPECT_EQ(played.ops()[2].color, Color::rgb(0, 1, 0));
}

TEST(DrawList, SameAsTellsEveryArgumentApart)
{
    // Nothing is painted on this canvas; it only serves the lists as their measurer, so its size
    // does not matter.
    PixelCanvas measurer(10, 10);
    DrawList base, other;
    base.reset(measurer.canvas);
    busyPanel(base);
    other.reset(measurer.canvas);
    busyPanel(other);
    // The two lists were recorded separately, with their own paths and strings, so equality has to
    // come from contents and not from shared storage.
    EXPECT_TRUE(base.sameAs(other));

    const std::function<void(Canvas&)> changes[] = {
        [](Canvas& c) { c.setFillColor(Color::rgb(0.2, 0.6, 0.9, 0.81)); },
        [](Canvas& c) { c.translate(0.001, 0); },
        [](Canvas& c) {
            c.drawText("PANEL 8", Point { 0, 0 }, Font::system(11), Color::white());
        },
        [](Canvas& c) {
            c.drawText("PANEL 7", Point { 0, 0 }, Font::system(11.5), Color::white());
        },
        [](Canvas& c) {
            Path p = Path::rect({ 0, 0, 4, 4 });
            p.setLineWidth(1.01);
            c.stroke(p);
        },
        [](Canvas& c) {
            Path p = Path::rect({ 0, 0, 4, 4 });
            p.setLineJoin(LineJoin::round);
            c.stroke(p);
        },
        [](Canvas& c) {
            c.clipToRect({ 0, 0, 5, 5 });
        },
        [](Canvas& c) { cellPanel(c, Color::rgb(1, 0.2, 0.1, 0.8)); },
        [](Canvas& c) {
            const Point at[] { { 1, 2 } };
            c.drawTextAtPoints("1", at, Font::system(8), Color::white());
        },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        DrawList a, b;
        a.reset(measurer.canvas);
        b.reset(measurer.canvas);
        busyPanel(a);
        busyPanel(b);
        changes[i](b);
        EXPECT_FALSE(a.sameAs(b)) << "change " << i;
        EXPECT_FALSE(b.sameAs(a)) << "change " << i;
    }
}

// Colours Cairo blends alike (the same premultiplied 8 bits a channel)
// count alike on a canvas that says so, and only where the pixels agree:
// a panel whose colour drifts by less than a step is not drawn again, and
// one that moves a step always is. A canvas that does not say so compares
// colours exactly.
TEST(DrawList, ColoursCountAlikeExactlyWhenTheirPixelsAre)
{
    // Puts the one colour through a fill, a stroke, text and a cell grid, so a rule for alike
    // colours that failed in one of these kinds of call would show in the pixels.
    auto paint = [](Canvas& c, Color colour) {
        c.setFillColor(colour);
        c.fill(Path::roundedRect({ 2.5, 2.5, 30, 20 }, 4, 4));
        c.setStrokeColor(colour);
        Path p = Path::rect({ 5.3, 4.1, 20, 12 });
        p.setLineWidth(1.3);
        c.stroke(p);
        c.drawText("0x7F", Point { 6, 6 }, Font::monospaced(9), colour);
        cellPanel(c, colour);
    };
    // The bases include the edges of the range: an alpha of 0.998 that a nudge of 1e-2 lifts above
    // 1, an alpha of 0.0035 that the same nudge takes below 0, and channels of 1.2 and -0.1 that
    // start outside 0 to 1.
    const Color bases[] { Color::rgb(0.2, 0.6, 0.9, 0.8), Color::rgb(0.9, 0.45, 0.1, 0.55 + 0.25 * 0.37),
        Color::rgb(1, 1, 1, 0.998), Color::rgb(0.5, 0.5, 0.5, 0.0035), Color::rgb(0.0, 1.2, -0.1, 0.5) };
    // One step of 8 bits is 1/255, about 0.0039. The nudges run from far below a step to about two
    // and a half steps, and even a tiny one may cross a rounding boundary.
    const double nudges[] { 1e-7, 3e-6, 4e-5, 6e-4, 2e-3, 1e-2 };
    int alike = 0, apart = 0;
    testing_support::NullCanvas exact;
    for (Color base : bases)
        for (double nudge : nudges)
            for (Color other : { Color { base.r + nudge, base.g, base.b, base.a }, base.withAlpha(base.a + nudge),
                     base.withAlpha(base.a - nudge) }) {
                // Fresh canvases for each pair, so the bytes compared depend on these two colours
                // and on nothing drawn earlier.
                PixelCanvas first(40, 30), second(40, 30);
                DrawList a, b;
                a.reset(first.canvas);
                b.reset(second.canvas);
                paint(a, base);
                paint(b, other);
                a.replay(first.canvas);
                b.replay(second.canvas);
                first.endFrame();
                second.endFrame();
                const bool same = a.sameAs(b);
                EXPECT_EQ(same, b.sameAs(a));
                // The prefix must follow the same colour rule as sameAs: it spans the whole list
                // exactly when the lists count as the same.
                EXPECT_EQ(same, a.commonPrefix(b) == a.size());
                // A wrong "same" would leave stale pixels on screen, while a wrong "apart" costs
                // only a needless repaint, so the bytes are compared for "same" alone.
                if (same) {
                    EXPECT_TRUE(sameBytes(first, second)) << "nudge " << nudge << " alpha " << other.a;
                }
                (same ? alike : apart)++;

                // The same two colours recorded against the canvas that compares exactly: even a
                // nudge of 1e-7 has to keep these lists apart.
                DrawList c, d;
                c.reset(exact);
                d.reset(exact);
                paint(c, base);
                paint(d, other);
                EXPECT_FALSE(c.sameAs(d));
            }
    // Both verdicts come up, or the table shows nothing.
    EXPECT_GT(alike, 10);
    // The 5 bases, 6 nudges and 3 directions give 90 pairs; a rule that called nearly all of them
    // alike, or nearly all apart, fails here.
    EXPECT_GT(apart, 10);
}

// Whatever a list inks lies inside its ink bounds: otherwise a repaint that
// trusts them leaves stale pixels beside a panel.
TEST(DrawList, InkBoundsHoldEveryInkedPixel)
{
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
    };
    auto zigzag = [](LineJoin join, LineCap cap) {
        // Join and cap are captured by value because the returned function runs after the call
        // that made it has ended.
        return [join, cap](Canvas& c) {
            Path p;
            p.moveTo({ 20, 30 });
            // Sharp turns whose miters stay under the limit reach far.
            p.lineTo({ 40, 50 });
            // The legs here run 4 across for 20 up, a half angle of about 11.3 degrees. A miter on
            // the 2 points of half width reaches 2 / sin(11.3°), about 10.2 points, so its tip
            // lies near y 19.8 although the path itself stops at 30.
            p.lineTo({ 44, 30 });
            p.lineTo({ 48, 50 });
            p.lineTo({ 80, 31 });
            p.setLineWidth(4);
            p.setLineJoin(join);
            p.setLineCap(cap);
            c.setStrokeColor(Color::white());
            c.stroke(p);
        };
    };
    const Case cases[] = {
        { "miter zigzag", zigzag(LineJoin::miter, LineCap::butt) },
        { "square caps", zigzag(LineJoin::bevel, LineCap::square) },
        { "round", zigzag(LineJoin::round, LineCap::round) },
        { "closed triangle",
            [](Canvas& c) {
                Path p;
                p.moveTo({ 30, 20 });
                p.lineTo({ 70, 24 });
                p.lineTo({ 32, 30 });
                // Closing makes the start point a third join instead of two caps, so a miter can
                // stick out there too.
                p.close();
                p.setLineWidth(3);
                c.setStrokeColor(Color::white());
                c.stroke(p);
            } },
        { "arc and curve",
            [](Canvas& c) {
                Path p;
                p.moveTo({ 10, 10 });
                p.curveTo({ 90, 10 }, { 30, 70 }, { 70, -20 });
                p.arc({ 50, 35 }, 15, 200, 20);
                p.setLineWidth(2);
                c.setStrokeColor(Color::white());
                c.stroke(p);
            } },
        { "dial: a clockwise half circle with round caps",
            [](Canvas& c) {
                Path p;
                // With y up, clockwise from 180 to 0 goes over the top. The arc spans y 12 to 42,
                // and 4 points of half width and round cap stretch the ink to y 8 to 46.
                p.arc({ 50, 12 }, 30, 180, 0, true);
                p.setLineWidth(8);
                p.setLineCap(LineCap::round);
                c.setStrokeColor(Color::white());
                c.stroke(p);
            } },
        { "arcs across 0 degrees, both ways, and past a full turn",
            [](Canvas& c) {
                Path p;
                // Counterclockwise from 300 to 60 is a sweep of 120 degrees through 0, so the end
                // angle is smaller than the start though it lies ahead of it.
                p.arc({ 25, 35 }, 14, 300, 60);
                p.moveTo({ 75, 49 });
                p.arc({ 75, 35 }, 14, 100, 460, true);
                p.moveTo({ 50, 60 });
                // From -30 to 700 is 730 degrees, more than two turns, so the bounds have to take
                // in the whole circle.
                p.arc({ 50, 58 }, 5, -30, 700);
                p.setLineWidth(2);
                c.setStrokeColor(Color::white());
                c.stroke(p);
            } },
        { "rotated text",
            [](Canvas& c) {
                c.translate(50, 35);
                // Under a rotation the text's box tilts, and the bounds must hold all four turned
                // corners, not just the box's size moved to a new origin.
                c.concat(AffineTransform::rotation(0.7));
                c.drawText("Wg|MW", Point { -20, -6 }, Font::system(14, FontWeight::bold), Color::white());
            } },
        { "wide glyphs, proportional and monospaced",
            [](Canvas& c) {
                c.drawText("W@M—W", Point { 4, 40 }, Font::system(18, FontWeight::bold), Color::white());
                c.drawText("W@M_j", Point { 4, 8 }, Font::monospaced(16, FontWeight::bold), Color::white());
                const Point at[] { { 70, 10 }, { 80, 40 } };
                c.drawTextAtPoints("Wj", at, Font::system(14), Color::white());
            } },
        { "short texts aligned in wide boxes, and one that wraps",
            [](Canvas& c) {
                const TextAlign aligns[] { TextAlign::left, TextAlign::center, TextAlign::right };
                // The three rows stand at y 4, 20 and 36, each 16 high, so they do not overlap and
                // each alignment inks its own part of the box.
                for (int i = 0; i < 3; ++i)
                    c.drawText("W@j", Rect { 2, 4 + 16.0 * i, 96, 16 }, Font::system(13, FontWeight::bold),
                        Color::white(), aligns[i]);
                c.drawText(
                    "WIDE WORDS WRAP", Rect { 30, 50, 40, 19 }, Font::monospaced(9), Color::white(), TextAlign::center);
            } },
        { "cells and a glyph run",
            [](Canvas& c) {
                c.translate(30, 20);
                cellPanel(c, Color::white(0.9));
            } },
        { "clipped fill",
            [](Canvas& c) {
                c.clipToRect({ 40, 20, 10, 10 });
                c.setFillColor(Color::white());
                // The oval reaches across the whole canvas, but ink can only land in the 10 by 10
                // clip, so bounds cut down to the clip still pass.
                c.fill(Path::oval({ 0, 0, 100, 70 }));
            } },
    };
    // The room left around ink is a share of a device pixel, so the bounds
    // must hold at fractional and large scales too.
    for (double scale : { 1.0, 0.75, 1.5, 2.0 })
        for (const auto& k : cases) {
            PixelCanvas p(100, 70, scale);
            const int w = p.image.width(), h = p.image.height();
            DrawList list;
            list.reset(p.canvas);
            k.draw(list);
            list.replay(p.canvas);
            p.endFrame();
            // The bounds are in points while ink is found in pixels, so they are aligned through
            // the canvas that was drawn on, at its own scale.
            Rect ink = p.canvas.pixelAligned(list.inkBounds());
            // Pixel rows count from the top; ink is in y-up points.
            int inked = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The canvas starts out fully transparent and no case paints a background, so
                    // any pixel that is not zero was inked by the list.
                    if (p.at(x, y) == 0)
                        continue;
                    ++inked;
                    // Tests the pixel's centre, turned back into y-up points: at scale 2, pixel
                    // 10,20 becomes x 10.5 / 2 = 5.25 and y 70 - 20.5 / 2 = 59.75.
                    EXPECT_TRUE(ink.contains({ (x + 0.5) / scale, 70 - (y + 0.5) / scale }))
                        << k.name << " at scale " << scale << ": pixel " << x << "," << y << " outside " << ink.minX()
                        << ".." << ink.maxX() << " x " << ink.minY() << ".." << ink.maxY();
                }
            // Without this, a case that drew nothing would pass, having no pixel to find outside
            // the bounds.
            EXPECT_GT(inked, 0) << k.name;
        }
}

// An arc is bounded by what it sweeps, so a dial's half circle does not
// claim the panel beneath it.
TEST(DrawList, ArcInkCoversOnlyTheSweep)
{
    struct Case {
        double from, to;
        bool clockwise;
        Rect circleShare; // the bounds as fractions of the circle's box
    };
    // For 10 to 80 degrees the extremes are the arc's two ends: x runs from cos 80° (0.174) to cos
    // 10° (0.985) of the radius, so the share starts at 0.174 / 2 + 0.5 = 0.587 and is (0.985 -
    // 0.174) / 2 = 0.406 wide. In the other cases the sweep passes or ends on points where the
    // circle touches its box.
    const Case cases[] = {
        { 180, 0, true, { 0, 0.5, 1, 0.5 } }, // the upper half, y up
        { 0, 180, false, { 0, 0.5, 1, 0.5 } }, { 180, 0, false, { 0, 0, 1, 0.5 } }, // the lower half
        { 10, 80, false,
            { std::cos(80 * std::numbers::pi / 180) / 2 + 0.5, std::sin(10 * std::numbers::pi / 180) / 2 + 0.5,
                (std::cos(10 * std::numbers::pi / 180) - std::cos(80 * std::numbers::pi / 180)) / 2,
                (std::sin(80 * std::numbers::pi / 180) - std::sin(10 * std::numbers::pi / 180)) / 2 } },
        { 270, 90, false, { 0.5, 0, 0.5, 1 } }, // across 0 degrees: the right half
        { 90, -270, true, { 0, 0, 1, 1 } }, // a whole turn
    };
    for (const auto& k : cases) {
        // There is no text to measure, so this list is recorded into without a reset.
        DrawList list;
        Path p;
        p.arc({ 0, 0 }, 100, k.from, k.to, k.clockwise);
        // A width of 0 takes the stroke's own reach out of the bounds, leaving the sweep and the
        // fixed margin.
        p.setLineWidth(0);
        list.stroke(p);
        Rect ink = list.inkBounds();
        // The circle's box is 200 wide from -100. The upper half, { 0, 0.5, 1, 0.5 }, thus becomes
        // x -100 to 100 and y 0 to 100.
        Rect want { -100 + 200 * k.circleShare.x, -100 + 200 * k.circleShare.y, 200 * k.circleShare.width,
            200 * k.circleShare.height };
        // The bounds keep a point of room for antialiasing on each side.
        EXPECT_NEAR(ink.minX(), want.minX() - 1, 1e-6) << k.from << ".." << k.to;
        EXPECT_NEAR(ink.maxX(), want.maxX() + 1, 1e-6) << k.from << ".." << k.to;
        EXPECT_NEAR(ink.minY(), want.minY() - 1, 1e-6) << k.from << ".." << k.to;
        EXPECT_NEAR(ink.maxY(), want.maxY() + 1, 1e-6) << k.from << ".." << k.to;
    }
}

// A narrow label is bounded by its measured width, not an em a letter: a
// status pill's label would otherwise claim the panel beside it.
TEST(DrawList, TextInkFollowsTheMeasuredWidth)
{
    PixelCanvas measurer(10, 10);
    DrawList list;
    list.reset(measurer.canvas);
    Font font = Font::system(20);
    // The first text sets the left edge of the bounds and the second the right, so one rectangle
    // tests both ends.
    list.drawText("iiii", Point { 0, 50 }, font, Color::white());
    list.drawText("iiii", Point { 100, 0 }, font, Color::white());
    double width = measurer.canvas.measureText("iiii", font).width;
    ASSERT_GT(width, 0);
    // Four letters at an em each would be 80 points. The measured width has to be less, or the
    // checks below could not tell the two ways of bounding apart.
    ASSERT_LT(width, 4 * 20);
    Rect ink = list.inkBounds();
    // Half an em, and half a pixel for the rasteriser.
    EXPECT_NEAR(ink.minX(), -10 - 0.5, 1e-9);
    EXPECT_NEAR(ink.maxX(), 100 + width + 10 + 0.5, 1e-9);

    // In a box: the part the aligned line stands in.
    const TextAlign aligns[] { TextAlign::left, TextAlign::center, TextAlign::right };
    // The box is 400 wide, so a centred line starts at 200 - width / 2 and a right-aligned one at
    // 400 - width.
    const double lefts[] { -10, 200 - width / 2 - 10, 400 - width - 10 }; // half an em before the line
    for (int i = 0; i < 3; ++i) {
        DrawList boxed;
        boxed.reset(measurer.canvas);
        boxed.drawText("iiii", Rect { 0, 0, 400, 30 }, font, Color::white(), aligns[i]);
        Rect in = boxed.inkBounds();
        // The room of half an em is cut at the box's edges, then the half pixel is added.
        // Left-aligned, max(-10, 0) - 0.5 gives -0.5; right-aligned, min(410, 400) + 0.5 gives
        // 400.5.
        EXPECT_NEAR(in.minX(), std::max(lefts[i], 0.0) - 0.5, 1e-9) << i;
        EXPECT_NEAR(in.maxX(), std::min(lefts[i] + width + 20, 400.0) + 0.5, 1e-9) << i;
    }
}

// Two lists that differ in one call's arguments held outside the call (a
// path's points, a text, a cell's colour, a glyph run's points) share only
// the calls before it.
TEST(DrawList, CommonPrefixStopsAtTheFirstCallThatDiffers)
{
    PixelCanvas measurer(10, 10);
    // Each variant makes a single call, and `alt` changes only data that the call refers to, never
    // the kind of call.
    const std::function<void(Canvas&, bool)> variants[] = {
        [](Canvas& c, bool alt) {
            Path p;
            p.moveTo({ 1, 1 });
            p.lineTo({ 5, alt ? 6.0 : 5.0 });
            c.stroke(p);
        },
        [](Canvas& c, bool alt) {
            c.drawText(alt ? "NODE 2" : "NODE 1", Point { 2, 2 }, Font::system(9), Color::white());
        },
        [](Canvas& c, bool alt) {
            c.drawText(alt ? "a b" : "a c", Rect { 0, 0, 9, 9 }, Font::system(9), Color::white());
        },
        [](Canvas& c, bool alt) {
            const Rect cells[] { { 0, 0, 2, 2 }, { 3, 0, 2, 2 } };
            const std::uint8_t colourOf[] { 0, alt ? std::uint8_t { 1 } : std::uint8_t { 0 } };
            const Color colours[] { Color::white(), Color::black() };
            c.fillCells(cells, 0, colourOf, colours);
        },
        [](Canvas& c, bool alt) {
            const Point at[] { { 1, 2 }, { alt ? 4.5 : 4.0, 2 } };
            c.drawTextAtPoints("1", at, Font::system(8), Color::white());
        },
    };
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        DrawList a, b;
        a.reset(measurer.canvas);
        b.reset(measurer.canvas);
        busyPanel(a);
        busyPanel(b);
        // The count of calls before the variant is also the index of the call that differs, and so
        // the length the prefix must have.
        const std::size_t shared = a.size();
        variants[i](a, false);
        variants[i](b, true);
        // Both lists go on with identical calls, which the prefix must not count once a call
        // before them has differed.
        cellPanel(a);
        cellPanel(b);
        EXPECT_EQ(a.commonPrefix(b), shared) << "variant " << i;
        EXPECT_EQ(b.commonPrefix(a), shared) << "variant " << i;
        EXPECT_EQ(a.commonPrefix(a), a.size());
    }
}

// Two lists of one shape differ in pixels only where a call differs or is
// drawn with a colour, transform or clip that does: its ink, in both lists,
// is reported, and no other's. Lists of another shape are not compared.
TEST(DrawList, ChangedInkIsWhereCallsOrTheirStatesDiffer)
{
    PixelCanvas measurer(100, 100);
    using Draw = std::function<void(DrawList&, bool, std::vector<std::size_t>&)>;
    const Rect a { 10, 10, 20, 20 }, b { 50, 50, 20, 10 };
    // Must run just before the call it marks: the number of calls recorded so far is the index the
    // next one gets.
    auto changing = [](DrawList& l, std::vector<std::size_t>& changed) { changed.push_back(l.size()); };
    // Piece k of call i changed alone: in this list, or the other's only.
    auto piece = [](std::size_t i, std::size_t k, bool otherOnly = false) {
        // Packs three things into 64 bits: the piece plus one in the high half, so that 0 there
        // means the whole call, bit 31 for the other list, and the call's index below it. Piece 1
        // of call 3 is 2 << 32 | 3.
        return (k + 1) << 32 | (otherOnly ? 1ull << 31 : 0) | i;
    };
    struct Case {
        const char* name;
        Draw draw;
        bool compared = true;
    };
    const Case cases[] = {
        { "a colour, then one alike",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                // Setting a colour inks nothing, so it is not marked itself; the fill that uses it
                // is, though that fill's own arguments are alike in both lists.
                l.setFillColor(alt ? Color::rgb(1, 0, 0) : Color::rgb(0, 0, 1));
                changing(l, changed);
                l.fillRect(a);
                l.setFillColor(Color::white());
                l.fillRect(b);
            } },
        { "a restore brings back the colour saved",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                l.setFillColor(Color::white());
                l.save();
                l.setFillColor(alt ? Color::rgb(1, 0, 0) : Color::rgb(0, 0, 1));
                changing(l, changed);
                l.fillRect(a);
                // After this both lists fill in white again, so the last fill must not be reported
                // although the colour set most recently differs.
                l.restore();
                l.fillRect(b);
            } },
        { "a moved transform moves every call under it",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                l.save();
                l.translate(alt ? 1 : 2, 0);
                changing(l, changed);
                l.fillRect(a);
                changing(l, changed);
                l.drawText("NODE", Point { 40, 20 }, Font::system(9), Color::white());
                // Ends the differing translation, so the fill after it lands in the same place in
                // both lists.
                l.restore();
                l.fillRect(b);
            } },
        { "a changed text",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                changing(l, changed);
                l.drawText(alt ? "NODE 2" : "NODE 1", Point { 40, 20 }, Font::system(9), Color::white());
                l.fillRect(b);
            } },
        { "a stroke colour leaves fills alone",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                // Only the stroke below uses this colour. The fill after it depends on the fill
                // colour, which is alike in both lists.
                l.setStrokeColor(alt ? Color::rgb(1, 0, 0) : Color::rgb(0, 0, 1));
                Path p;
                p.moveTo({ 1, 1 });
                p.lineTo({ 9, 9 });
                changing(l, changed);
                l.stroke(p);
                l.fillRect(b);
            } },
        { "a cell of another colour, which leaves another fill colour",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                const Rect cells[] { { 0, 0, 2, 2 }, { 3, 0, 2, 2 }, { 6, 0, 2, 2 } };
                const std::uint8_t colourOf[] { 0, alt ? std::uint8_t { 1 } : std::uint8_t { 0 }, 0 };
                const Color colours[] { Color::white(), Color::black() };
                changed.push_back(piece(l.size(), 1));
                l.fillCells(cells, 0, colourOf, colours);
                // The cells leave the highest colour index in use as the fill colour: index 0,
                // white, in one list and index 1, black, in the other. The fill below therefore
                // differs though its arguments do not.
                changing(l, changed);
                l.fillRect(b);
            } },
        { "a cell left out, then one alike",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                const Rect cells[] { { 0, 0, 2, 2 }, { 3, 0, 2, 2 }, { 6, 0, 2, 2 } };
                // Cell 0 uses colour 1 in both lists, so both leave black as the fill colour even
                // where cell 2 is left out, and the fill after them is alike.
                const std::uint8_t colourOf[] { 1, 0, alt ? Canvas::noColour : std::uint8_t { 1 } };
                const Color colours[] { Color::white(), Color::black() };
                changed.push_back(piece(l.size(), 2));
                l.fillCells(cells, 0, colourOf, colours);
                l.fillRect(b);
            } },
        { "a glyph run's copies moved from one run to another",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                // Laid row by row in one, in no order in the other.
                const Point ones[] { { 1, 30 }, { 11, 30 }, { 21, 30 }, { 1, 20 }, { 11, 20 } };
                // The same points as `ones` in another order, without { 11, 30 }. Copies must be
                // matched by position, not by index, so that only the missing one, piece 1 of the
                // first list, is reported.
                const Point onesAlt[] { { 11, 20 }, { 21, 30 }, { 1, 20 }, { 1, 30 } };
                const Point zeros[] { { 31, 30 }, { 21, 20 } };
                // Here { 11, 30 } turns up as piece 2, which exists only in the other list, so its
                // ink has to be asked of that list.
                const Point zerosAlt[] { { 31, 30 }, { 21, 20 }, { 11, 30 } };
                changed.push_back(piece(l.size(), 1));
                l.drawTextAtPoints("1", alt ? std::span<const Point>(onesAlt) : ones, Font::system(8), Color::white());
                changed.push_back(piece(l.size(), 2, true));
                l.drawTextAtPoints(
                    "0", alt ? std::span<const Point>(zerosAlt) : zeros, Font::system(8), Color::white());
                l.fillRect(b);
            } },
        { "a glyph run in another colour",
            [&](DrawList& l, bool alt, std::vector<std::size_t>& changed) {
                const Point ones[] { { 1, 30 }, { 11, 30 } };
                // A new colour changes every copy, so the whole call is reported rather than its
                // pieces.
                changing(l, changed);
                l.drawTextAtPoints("1", ones, Font::system(8), alt ? Color::white() : Color::black());
            } },
        { "one call more",
            [&](DrawList& l, bool alt, std::vector<std::size_t>&) {
                l.fillRect(a);
                if (alt)
                    l.fillRect(b);
            },
            false },
        { "another call in its place",
            [&](DrawList& l, bool alt, std::vector<std::size_t>&) {
                if (alt)
                    l.fillRect(a);
                else
                    l.drawText("NODE", Point { 40, 20 }, Font::system(9), Color::white());
            },
            false },
    };
    for (const auto& c : cases) {
        DrawList now, last;
        now.reset(measurer.canvas);
        last.reset(measurer.canvas);
        std::vector<std::size_t> changed, unused;
        c.draw(now, false, changed);
        c.draw(last, true, unused);
        // Starts with a stray rectangle to show that changedInk empties the vector first, even
        // when it returns false.
        std::vector<Rect> ink { Rect { 1, 2, 3, 4 } };
        EXPECT_EQ(now.changedInk(last, ink), c.compared) << c.name;
        std::vector<Rect> expected;
        for (std::size_t i : changed) {
            // Undoes the packing of `piece`: the high half is the piece plus one, and the low 31
            // bits are the call.
            const std::size_t k = i >> 32, call = i & 0x7fffffff;
            if (k == 0) {
                // A changed call can move, so both its new and its old ink need repainting. The
                // order counts as well, since the vectors are compared element by element: this
                // list's ink first, then the other's.
                expected.push_back(now.callInk(call));
                expected.push_back(last.callInk(call));
            } else {
                expected.push_back(i & (1ull << 31) ? last.pieceInk(call, k - 1) : now.pieceInk(call, k - 1));
            }
        }
        EXPECT_EQ(ink, c.compared ? expected : std::vector<Rect> {}) << c.name;
        // A list compared with itself is comparable but has no changed ink, and the rectangles
        // from the comparison above must be gone.
        EXPECT_TRUE(now.changedInk(now, ink)) << c.name;
        EXPECT_TRUE(ink.empty()) << c.name;
    }
}

// Putting back the pixels kept after any number of calls, replaying those
// calls for their state alone and the rest in full draws what replaying
// everything draws: clips, transforms, saved states and the fill colour a
// cell grid leaves all carry over.
TEST(DrawList, APictureAndTheStateOfTheCallsBeforeItContinueExactly)
{
    auto panel = [](Canvas& c) {
        busyPanel(c);
        cellPanel(c);
        // Filled with whatever colour the cells left.
        c.fill(Path::rect({ 60, 40, 12, 9 }));
        CanvasStateSaver saver(c);
        c.translate(3, 2);
        c.clipToRect({ 0, 0, 50, 30 });
        c.setStrokeColor(Color::rgb(0.9, 0.9, 0.2));
        Path p = Path::oval({ 5, 5, 40, 30 });
        p.setLineWidth(1.5);
        c.stroke(p);
    };
    for (double scale : { 1.0, 2.0 }) {
        PixelCanvas reference(100, 70, scale);
        DrawList list;
        list.reset(reference.canvas);
        panel(list);
        list.replay(reference.canvas);
        reference.endFrame();
        // Every split is tried, from a picture taken before the first call to one after the last,
        // so some fall between a save and its restore, with a clip and transform in force.
        for (std::size_t k = 0; k <= list.size(); ++k) {
            PixelCanvas resumed(100, 70, scale);
            // The budget must cover the picture kept below, which spans the whole canvas.
            resumed.canvas.setPictureBudget(resumed.canvas.pictureSize({ 0, 0, 100, 70 })); // all of it
            list.replay(resumed.canvas, 0, k, false);
            ASSERT_TRUE(resumed.canvas.keepPicture(0, { 0, 0, 100, 70 }));
            // A fresh frame over other pixels, as the next frame starts.
            resumed.beginFrame();
            // A colour over the whole canvas, so any pixel the picture fails to put back shows up
            // in the comparison.
            resumed.canvas.setFillColor(Color::rgb(0.5, 0, 0.5));
            resumed.canvas.fillRect({ 0, 0, 100, 70 });
            // Put back before the recorded state is replayed, so the picture goes in ahead of the
            // clips and transforms those calls set.
            ASSERT_TRUE(resumed.canvas.putPictureBack(0, { 0, 0, 100, 70 }));
            // The last argument asks for state alone. Drawing these calls again would blend their
            // translucent colours a second time over the picture.
            list.replay(resumed.canvas, 0, k, true);
            list.replay(resumed.canvas, k, list.size(), false);
            resumed.endFrame();
            EXPECT_TRUE(sameBytes(reference, resumed)) << "scale " << scale << ", picture after call " << k;
        }
    }
}
