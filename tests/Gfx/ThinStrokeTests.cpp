/*
 * Draws the same shapes by two routes and compares the images, for a distance-based stroker and
 * for the blend of one colour through a row of coverage bytes. Helpers build and style paths; the
 * reference image then comes from plain Cairo calls or, for the fast-path comparison, from the
 * stroker with its fast paths switched off. Strokes measured against Cairo's own get a tolerance,
 * while the clip, fast-path and blend comparisons demand equal pixels. Drawing has to be flushed
 * before pixels are read, and pixels written straight into a Cairo surface must be marked dirty
 * before Cairo draws on them.
 */
#include "Gfx/Cairo/MaskBlend.hpp"
#include "Gfx/Cairo/ThinStroke.hpp"
#include "Support/Pixels.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

// Cairo's own stroke of `p`, for comparison.
void exactStroke(PixelCanvas& c, const Path& p, Color ink)
{
    // Works on the canvas's own context, so the scale the canvas was made with applies to path and
    // line width alike. Cairo reads width, cap and join when it strokes, so they must be set
    // before cairo_stroke, which also consumes the path.
    cairo_t* cr = c.canvas.context();
    CairoCanvas::appendPath(cr, p);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
    cairo_set_line_width(cr, p.lineWidth());
    cairo_set_line_cap(cr,
        p.lineCap() == LineCap::round        ? CAIRO_LINE_CAP_ROUND
            : p.lineCap() == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                             : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr,
        p.lineJoin() == LineJoin::round       ? CAIRO_LINE_JOIN_ROUND
            : p.lineJoin() == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                              : CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
}

// Takes the path by value and returns the styled copy, so one base path can serve several cases
// with different widths or joins, as the pie slice does.
Path styled(Path p, double width, LineCap cap = LineCap::butt, LineJoin join = LineJoin::miter)
{
    p.setLineWidth(width);
    p.setLineCap(cap);
    p.setLineJoin(join);
    return p;
}

// Angles are in degrees here, unlike the rotations of hexagon and spokes, which go straight to cos
// and sin and so are radians. The flag picks the way round: 180 to 0 clockwise passes over the
// top.
Path arc(Point centre, double radius, double from, double to, bool clockwise = false)
{
    Path p;
    p.arc(centre, radius, from, to, clockwise);
    return p;
}

// Corners lie 60 degrees apart, starting at the rotation. Closing the path supplies the sixth side
// and turns the start into a join; without it the first corner would show two caps.
Path hexagon(Point c, double radius, double rotation)
{
    Path p;
    for (int k = 0; k < 6; ++k) {
        double a = rotation + k * M_PI / 3;
        Point q { c.x + radius * std::cos(a), c.y + radius * std::sin(a) };
        k == 0 ? p.moveTo(q) : p.lineTo(q);
    }
    p.close();
    return p;
}

// Makes six separate subpaths, each a single segment with two free ends, so caps are exercised and
// joins are not. An inner radius above 0 keeps the ends from meeting at the centre.
Path spokes(Point c, double inner, double outer, double rotation)
{
    Path p;
    for (int k = 0; k < 6; ++k) {
        double a = rotation + k * M_PI / 3;
        p.moveTo({ c.x + inner * std::cos(a), c.y + inner * std::sin(a) });
        p.lineTo({ c.x + outer * std::cos(a), c.y + outer * std::sin(a) });
    }
    return p;
}

// The scale is pixels per user unit: at 2, a 120-unit canvas becomes 240 pixels wide and a line of
// width 1 covers two pixels.
struct Shape {
    const char* name;
    Path path;
    double scale = 1;
};

// Side of the square canvases in user units, not pixels; loops over pixels multiply it by the
// scale.
const int side = 120;

// Every shape listed must be one that tryStroke accepts, since the test asserts that before
// comparing. A shape meant to fall back to Cairo belongs in the table of
// TakesOnlyWhatItDrawsAlike.
std::vector<Shape> distanceShapes()
{
    // One slanted open segment, named for its caps: being off the axes, its square ends have
    // slanted edges too.
    Path square;
    square.moveTo({ 20, 30 });
    square.lineTo({ 70, 45 });
    return {
        { "gauge track", styled(arc({ 60, 20 }, 45, 180, 0, true), 8, LineCap::round) },
        { "gauge value", styled(arc({ 60, 20 }, 45, 180, 117, true), 8, LineCap::round) },
        { "gauge at 4K", styled(arc({ 60, 20 }, 45, 180, 63, true), 8, LineCap::round), 2 },
        { "sweep edge", styled(arc({ 50, 50 }, 40, 20.5, 55.5), 1.5) },
        { "wide butt arc", styled(arc({ 60, 60 }, 30, 200, -20, true), 6) },
        { "ring", styled(Path::oval({ 15.3, 12.6, 90, 90 }), 1) },
        { "ring at 4K", styled(Path::oval({ 15.3, 12.6, 90, 90 }), 1), 2 },
        { "hexagon", styled(hexagon({ 60, 60 }, 45, 0.3), 1.5) },
        { "thin hexagon", styled(hexagon({ 60.4, 59.7 }, 22, -0.8), 1.0) },
        { "spokes", styled(spokes({ 60, 60 }, 12, 45, 0.2), 0.8) },
        { "rounded box", styled(Path::roundedRect({ 20.5, 30.5, 60, 40 }, 6, 6), 1.2) },
        { "square caps", styled(square, 2, LineCap::square) },
    };
}

// Cairo's own composite of `ink` through the A8 `mask` (width x height,
// rows `stride` bytes apart) onto `image`, for the blend to be held to.
void cairoMask(cairo_surface_t* image, std::vector<std::uint8_t>& mask, int width, int height, int stride, Color ink)
{
    // The surface borrows the vector's bytes rather than copying them, so the vector must outlive
    // it and the stride must be one Cairo accepts for A8. Cairo just reads the mask, which leaves
    // it intact for the blend that runs next. The final flush lets the caller read the image
    // memory directly.
    cairo_surface_t* a8 = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, width, height, stride);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
    cairo_mask_surface(cr, a8, 0, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(a8);
    cairo_surface_flush(image);
}

} // namespace

// Each shape the distance route takes lands where Cairo's exact stroker puts
// it, with about the same ink: its edges differ in shade, never in place.
TEST(ThinStroke, StrokesMatchCairosInkAndPlace)
{
    // White ink makes the green channel read as coverage from 0 to 255.
    const Color ink = Color::white();
    for (const auto& s : distanceShapes()) {
        PixelCanvas fast(side, side, s.scale), exact(side, side, s.scale);
        // The probe strokes with zero alpha to establish that the distance route takes this shape
        // while leaving no ink behind. Without it, a shape that fell back to Cairo would be
        // compared with itself and pass for nothing.
        ThinStroke probe;
        ASSERT_TRUE(probe.tryStroke(fast.canvas.context(), s.path, Color::black(0), false)) << s.name;
        fast.canvas.setStrokeColor(ink);
        fast.canvas.stroke(s.path);
        exactStroke(exact, s.path, ink);
        fast.image.flush();
        exact.image.flush();
        // Two measures work together: the sums catch strokes that are too thick or thin overall,
        // and the worst single pixel catches ink in the wrong place, which could leave the sums
        // equal.
        double inkFast = 0, inkExact = 0;
        int worst = 0;
        const int pixels = static_cast<int>(side * s.scale);
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                int a = testing_support::green(fast.at(x, y)), b = testing_support::green(exact.at(x, y));
                inkFast += a;
                inkExact += b;
                worst = std::max(worst, std::abs(a - b));
            }
        EXPECT_NEAR(inkFast / inkExact, 1.0, 0.04) << s.name;
        // A limit of 60 out of 255 leaves room for different edge shading, but a solid pixel found
        // where Cairo has none differs by 255 and fails.
        EXPECT_LT(worst, 60) << s.name;
    }
}

// Butt ends stop square at the arc's end angle; round caps carry on by half
// the width; an arc of no length shows only its round cap, as a gauge at 0.
TEST(ThinStroke, ArcEndsFollowTheCap)
{
    // The two flags say which of the probed pixels should be inked. The dot flag is set just for
    // the arc of no length; a quarter arc inks the start pixel with its own body, which the check
    // allows for separately.
    struct Case {
        const char* name;
        LineCap cap;
        double to; // degrees
        bool pastTheEnd, dotAtStart;
    };
    const Case cases[] = {
        { "butt", LineCap::butt, 90, false, false },
        { "round", LineCap::round, 90, true, false },
        { "round, no length", LineCap::round, 0, false, true },
        { "butt, no length", LineCap::butt, 0, false, false },
    };
    for (const auto& c : cases) {
        PixelCanvas p(60, 60);
        // Shapes use y growing upwards while pixel rows count down, so 90 degrees on this circle
        // is at the top, in row 30 - 20 = 10. Width 4 gives a round cap a radius of 2: the centre
        // of pixel (28, 10) is about 1.58 from the arc's end, so the cap covers it.
        p.canvas.setStrokeColor(Color::white());
        p.canvas.stroke(styled(arc({ 30, 30 }, 20, 0, c.to), 4, c.cap));
        p.image.flush();
        // The end at 90 degrees is the device point (30, 10); pixel (28, 10)
        // lies 1.5 pixels past it, (31, 10) 1.5 pixels short of it. The start
        // is at (50, 30).
        EXPECT_EQ(testing_support::green(p.at(28, 10)) > 150, c.pastTheEnd) << c.name;
        // An arc of no length puts nothing at the top, so the pixel just short of the end is
        // checked for the quarter arcs alone.
        if (c.to == 90) {
            EXPECT_GT(testing_support::green(p.at(31, 10)), 240) << c.name;
        }
        // The centre of pixel (49, 29) is half a pixel left of the start and half a pixel along
        // the sweep, so both the body of a quarter arc and a round dot cover it, while a butt cap
        // on no length leaves it empty.
        EXPECT_EQ(testing_support::green(p.at(49, 29)) > 150, c.dotAtStart || c.to == 90) << c.name;
        // This pixel is by the bottom of the circle, where a sweep run in the wrong direction
        // would end.
        EXPECT_EQ(testing_support::green(p.at(30, 49)), 0) << c.name; // never the other side
    }
}

// What the distance route cannot draw as Cairo does goes back to Cairo.
TEST(ThinStroke, TakesOnlyWhatItDrawsAlike)
{
    // The control points do not describe a circular arc, so this stands for curves in general.
    Path curve;
    curve.moveTo({ 10, 10 });
    curve.curveTo({ 90, 20 }, { 30, 80 }, { 60, 90 });
    Path lineThenArc; // a pie slice: sharp corners at the centre
    lineThenArc.moveTo({ 60, 60 });
    lineThenArc.arc({ 60, 60 }, 30, 0, 90);
    lineThenArc.close();
    // The scale factors and the turn, in radians, are applied to the canvas before the stroke is
    // offered, so a case can test the transform instead of the path.
    struct Case {
        const char* name;
        Path path;
        bool taken;
        double sx = 1, sy = 1, turn = 0; // transform
    };
    // Many rows differ from a neighbour in one property, which shows where a limit lies: the
    // hexagon is taken at width 1.5 but not at 6, the arc at 8 but not at 40, and the pie slice
    // with round joins but not mitred ones. A mirror keeps a circle round and is accepted; a
    // stretch of 2 by 1 makes it an ellipse and is refused.
    const Case cases[] = {
        { "arc", styled(arc({ 60, 60 }, 30, 10, 80), 1), true },
        { "circle", styled(Path::oval({ 20, 20, 80, 80 }), 2), true },
        { "hexagon", styled(hexagon({ 60, 60 }, 30, 0), 1.5), true },
        { "mirrored arc", styled(arc({ 60, 60 }, 30, 10, 80), 1), true, -1, 1 },
        { "ellipse", styled(Path::oval({ 20, 30, 80, 50 }), 1), false },
        { "free curve", styled(curve, 1), false },
        { "square-capped arc", styled(arc({ 60, 60 }, 30, 10, 80), 1, LineCap::square), false },
        { "square box", styled(Path::rect({ 20, 20, 40, 30 }), 1), false },
        { "pie slice", styled(lineThenArc, 1), false },
        { "pie slice, round joins", styled(lineThenArc, 1, LineCap::butt, LineJoin::round), true },
        { "wide hexagon", styled(hexagon({ 60, 60 }, 30, 0), 6), false },
        { "wide arc", styled(arc({ 60, 60 }, 30, 10, 80), 8), true },
        { "too wide", styled(arc({ 60, 60 }, 30, 10, 80), 40), false },
        { "rotated", styled(hexagon({ 60, 60 }, 30, 0), 1), false, 1, 1, 0.3 },
        { "stretched", styled(arc({ 60, 60 }, 30, 10, 80), 1), false, 2, 1 },
    };
    for (const auto& c : cases) {
        PixelCanvas p(side, side);
        // No row sets both a scale and a turn, so the order of these two transforms has no effect
        // on the results.
        p.canvas.scale(c.sx, c.sy);
        if (c.turn != 0)
            p.canvas.concat({ std::cos(c.turn), std::sin(c.turn), -std::sin(c.turn), std::cos(c.turn), 0, 0 });
        // A new stroker for each case keeps the answer independent of the cases before it.
        ThinStroke stroke;
        EXPECT_EQ(stroke.tryStroke(p.canvas.context(), c.path, Color::white(), false), c.taken) << c.name;
    }
}

// Under a clip the coverage goes through Cairo as a mask; both ways must
// leave the same bytes, or a partial repaint would differ from a whole one.
TEST(ThinStroke, ClippedStrokesLeaveTheSameBytes)
{
    // Opaque and translucent inks are dealt out in turn. With four shapes and three inks, the last
    // shape gets the first ink again.
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55), Color::white(0.28) };
    const Path shapes[] = { styled(hexagon({ 60, 60 }, 45, 0.3), 1.5), styled(spokes({ 60, 60 }, 12, 45, 0.2), 0.8),
        styled(arc({ 60, 20 }, 45, 180, 40, true), 8, LineCap::round), styled(Path::oval({ 15, 12, 90, 90 }), 1) };
    // At 1.5 one box edge falls inside a pixel: that clip goes through Cairo.
    for (double scale : { 1.0, 1.5, 2.0 }) {
        // Three images start from one background: strokes without a clip, the same strokes under a
        // clip, and no strokes at all. The first two must agree inside the clip, and the last two
        // outside it.
        PixelCanvas whole(side, side, scale), part(side, side, scale), bare(side, side, scale);
        for (auto* p : { &whole, &part, &bare }) {
            p->canvas.setFillColor(Color::rgb(0.1, 0.3, 0.2));
            p->canvas.fillRect({ 0, 0, side, side });
            // Translucent stripes make the bytes under the strokes vary, so a blend that is right
            // on a flat colour alone would show up. They start at 0.3 and repeat every 7 units,
            // with green rising from about 0.10 to 0.70 across the image.
            for (double x = 0.3; x < side; x += 7) {
                p->canvas.setFillColor(Color::rgb(0.2, 0.1 + x / 200, 0.6, 0.7));
                p->canvas.fillRect({ x, 0, 2.2, side });
            }
        }
        // Two boxes, as a partial repaint clips to the rects it repaints.
        Path boxes;
        // With y upwards, the first box covers rows 60 to 110 and columns 20 to 90 at scale 1; the
        // second covers rows 20 to 60 and columns 20 to 55. Together they form an L, which no
        // single rectangle can describe.
        boxes.appendRect({ 20, 10, 70, 50 });
        boxes.appendRect({ 20, 60, 35, 40 });
        // The clip goes on after the background is painted. Set earlier, it would leave the
        // outside of this image unpainted and the comparison with the bare one would fail.
        part.canvas.clipToPath(boxes);
        for (std::size_t i = 0; i < std::size(shapes); ++i)
            for (auto* p : { &whole, &part }) {
                p->canvas.setStrokeColor(inks[i % std::size(inks)]);
                p->canvas.stroke(shapes[i]);
            }
        whole.image.flush();
        part.image.flush();
        bare.image.flush();
        int differing = 0, leaking = 0;
        for (int y = static_cast<int>(20 * scale); y < static_cast<int>(110 * scale); ++y)
            for (int x = static_cast<int>(20 * scale); x < static_cast<int>(90 * scale); ++x) {
                // Truncation keeps partly clipped pixels out of this comparison. At scale 1.5 the
                // edge at 55 falls at 82.5, so in the upper rows columns up to 81 are compared and
                // column 82, half clipped, is skipped.
                bool inside = y >= static_cast<int>(60 * scale) || x < static_cast<int>(55 * scale);
                differing += inside && whole.image.pixel(x, y) != part.image.pixel(x, y);
            }
        for (int y = 0; y < static_cast<int>(side * scale); ++y)
            for (int x = 0; x < static_cast<int>(side * scale); ++x) {
                // Pixels the clip's edges cross count as inside.
                auto upTo = [&](double v) { return static_cast<int>(std::ceil(v * scale)); };
                bool inside = x >= static_cast<int>(20 * scale)
                    && ((y >= static_cast<int>(20 * scale) && x < upTo(55))
                        || (y >= static_cast<int>(60 * scale) && y < upTo(110) && x < upTo(90)));
                leaking += !inside && part.image.pixel(x, y) != bare.image.pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << "at scale " << scale;
        EXPECT_EQ(leaking, 0) << "at scale " << scale;
    }
}

// The fast routes (rows clear of a segment's ends, vertical rows sharing one
// pattern, the inked run searched from the line) leave the very bytes of the
// general per-pixel route: segments of every direction and cap, on and off
// the pixel grid, running off the image and under a clip of whole pixels.
TEST(ThinStroke, FastRoutesLeaveTheGeneralRoutesBytes)
{
    auto line = [](Point a, Point b) {
        Path p;
        p.moveTo(a);
        p.lineTo(b);
        return p;
    };
    // The points zigzag between y = 91.8 and y = 32.8 in steps of 9.1, and the fractions put the
    // corners at varying places within their pixels.
    Path trace; // a long trace with sharp corners
    for (int k = 0; k < 12; ++k)
        k == 0 ? trace.moveTo({ 5.2, 60.1 }) : trace.lineTo({ 5.2 + k * 9.1, 60.1 + (k % 2 ? 31.7 : -27.3) });
    // Each line runs 10 units past both edges, so its ends lie outside the image and the visible
    // part is all body.
    Path grid; // the background grid: level and vertical hairlines past the edges
    // At width 0.5 the line at x = -0.25 spans -0.5 to 0, just outside the left edge, and the
    // next, at 15.75, spans 15.5 to 16, touching a pixel boundary from one side.
    for (double x = -0.25; x < side; x += 16)
        grid.moveTo({ x, -10 }), grid.lineTo({ x, side + 10 });
    for (double y = 3.5; y < side; y += 16)
        grid.moveTo({ -10, y }), grid.lineTo({ side + 10, y });
    // The clipped flag both sets the clip on the canvas and is passed to tryStroke, so the two
    // have to agree.
    struct Case {
        const char* name;
        Path path;
        double scale = 1;
        bool clipped = false;
    };
    // Positions are chosen against the pixel grid: x = 44.5 is a pixel's middle, 60 a boundary and
    // 30.6 neither. The segment from 40.2 to 40.9 starts and ends within one pixel row, so there
    // is no row clear of its ends. Both clipped cases stay at scale 1, where the box edges fall on
    // whole pixels.
    const Case cases[] = {
        { "grid", styled(grid, 0.5) },
        { "grid at 4K", styled(grid, 0.5), 2 },
        { "grid, clipped", styled(grid, 0.5), 1, true },
        { "vertical, butt", styled(line({ 30.6, 20.2 }, { 30.6, 90.8 }), 1.7) },
        { "vertical, upwards, round", styled(line({ 44.5, 100.3 }, { 44.5, 10 }), 2.4, LineCap::round) },
        { "vertical, square", styled(line({ 60, 20 }, { 60, 33.3 }), 2, LineCap::square) },
        { "vertical, under a pixel", styled(line({ 70.3, 40.2 }, { 70.3, 40.9 }), 1.2) },
        { "level, round", styled(line({ 10.2, 50.5 }, { 100.7, 50.5 }), 1.2, LineCap::round) },
        { "steep", styled(line({ 20.4, 5.1 }, { 31.9, 110.2 }), 1.2) },
        { "flat, right to left", styled(line({ 110.4, 70.1 }, { 8.9, 52.2 }), 0.8) },
        { "off the image", styled(line({ -40, -30 }, { 160, 150 }), 1.5, LineCap::round) },
        { "spokes", styled(spokes({ 60, 60 }, 12, 45, 0.2), 0.8) },
        { "hexagon", styled(hexagon({ 60, 60 }, 45, 0.3), 1.5) },
        { "hexagon at 4K", styled(hexagon({ 60.4, 59.7 }, 22, -0.8), 1.0), 2 },
        { "trace", styled(trace, 1.0) },
        { "wide trace", styled(trace, 4.0, LineCap::round) },
        { "clipped spokes", styled(spokes({ 50, 70 }, 5, 60, 1.1), 1.2), 1, true },
    };
    // Translucent ink exposes a pixel blended twice, which opaque ink would hide.
    const Color ink = Color::rgb(0.3, 0.9, 1, 0.55);
    for (const auto& c : cases) {
        PixelCanvas fast(side, side, c.scale), general(side, side, c.scale);
        // The strokers are called directly, not through the canvas, so the instance with fast
        // paths disabled is certain to be the one drawing its image.
        ThinStroke fastRoute, generalRoute;
        generalRoute.setFastPaths(false);
        for (auto* p : { &fast, &general }) {
            p->canvas.setFillColor(Color::rgb(0.1, 0.3, 0.2));
            p->canvas.fillRect({ 0, 0, side, side });
            if (c.clipped) {
                Path boxes;
                boxes.appendRect({ 20, 10, 70, 50 });
                boxes.appendRect({ 0, 70, 35, 40 });
                p->canvas.clipToPath(boxes);
            }
        }
        // Both must accept the shape: two refusals would leave two equal backgrounds, and the byte
        // comparison would pass with nothing drawn.
        ASSERT_TRUE(fastRoute.tryStroke(fast.canvas.context(), c.path, ink, c.clipped)) << c.name;
        ASSERT_TRUE(generalRoute.tryStroke(general.canvas.context(), c.path, ink, c.clipped)) << c.name;
        fast.image.flush();
        general.image.flush();
        const int pixels = static_cast<int>(side * c.scale);
        int differing = 0, inked = 0;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                differing += fast.image.pixel(x, y) != general.image.pixel(x, y);
                // Counts pixels clearly bluer than the corner pixel, to prove that something was
                // drawn. The ink lifts blue a long way: full coverage takes the background's 51 to
                // about 163, far beyond the margin of 8.
                inked += testing_support::blue(general.at(x, y)) > testing_support::blue(general.at(0, 0)) + 8;
            }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_GT(inked, 0) << c.name;
    }
}

// Runs the blend takes a word at a time (empty, full, and full of an opaque
// colour, which is the colour itself) and the odd pixels after the last
// word match Cairo's composite too.
TEST(MaskBlend, WholeWordsAndTailsMatchCairo)
{
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55) };
    // Bytes of mask by run: (length, coverage), laid end to end.
    const int runs[][2] = { { 8, 0 }, { 16, 255 }, { 3, 0 }, { 9, 255 }, { 5, 128 }, { 8, 255 }, { 1, 7 }, { 7, 0 },
        { 8, 1 }, { 2, 255 } };
    // The runs add up to 67 bytes. Several start off a multiple of eight, such as the 9 full bytes
    // at offset 27, so groups of eight that mix coverages occur as well as uniform ones.
    std::vector<std::uint8_t> pattern;
    for (const auto& r : runs)
        pattern.insert(pattern.end(), static_cast<std::size_t>(r[0]), static_cast<std::uint8_t>(r[1]));
    // Of these lengths, 67 leaves three pixels after the last group of eight, 61 leaves five, 8
    // leaves none, and 7 and 1 hold no whole group.
    for (const Color& ink : inks)
        for (int count : { static_cast<int>(pattern.size()), 61, 8, 7, 1 }) {
            const int w = static_cast<int>(pattern.size());
            cairo_surface_t* images[2];
            for (auto*& image : images) {
                image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, 1);
                auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
                // Each pixel gets its own colour, with the top byte set because the comparison
                // covers all four bytes. The sum stays below 24 bits, so it cannot disturb that
                // byte: i = 66 gives 0xff62f78a.
                for (int i = 0; i < w; ++i)
                    px[i] = 0xff000000u | static_cast<std::uint32_t>(i * 0x010305 + 0x203040);
                cairo_surface_mark_dirty(image);
            }
            // The mask is cut to the count, then padded with zeros to the stride Cairo needs for
            // the full width.
            std::vector<std::uint8_t> mask(pattern.begin(), pattern.begin() + count);
            mask.resize(static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_A8, w)), 0);
            // Cairo must go first: the blend zeroes the mask as it uses it, so the other order
            // would hand Cairo an empty one.
            cairoMask(images[0], mask, count, 1, cairo_format_stride_for_width(CAIRO_FORMAT_A8, w), ink);
            MaskBlend::over(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(images[1])), mask.data(),
                count, *ink.pixelKey());
            // Compares the full row and not just the first count pixels, so a write past the end
            // of the run is caught too.
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(images[0]), cairo_image_surface_get_data(images[1]),
                          static_cast<std::size_t>(w) * 4),
                0)
                << "count " << count << " alpha " << ink.a;
            // Finding as many zeros as there are bytes shows that the blend hands the mask back
            // cleared.
            EXPECT_EQ(std::count(mask.begin(), mask.end(), 0), static_cast<std::ptrdiff_t>(mask.size()));
            // The surfaces are raw pointers freed by hand. The checks above are EXPECTs, which
            // carry on after a failure, so this loop is still reached.
            for (auto* image : images)
                cairo_surface_destroy(image);
        }
}

// A run at full coverage, laid down without its mask, leaves what the mask
// of 255s does, over every byte value of every channel and odd tails.
TEST(MaskBlend, SolidRunsMatchFullCoverage)
{
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55), Color::white(0.28),
        Color::rgb(0.02, 0.5, 0.98, 0.013) };
    for (const Color& ink : inks)
        for (int count : { 256, 255, 3 }) {
            const int w = 256;
            cairo_surface_t* images[2];
            for (auto*& image : images) {
                image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, 1);
                auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
                for (int i = 0; i < w; ++i)
                    px[i] = 0xff000000u | static_cast<std::uint32_t>(i * 0x010101 ^ (255 - i) << 8);
                cairo_surface_mark_dirty(image);
            }
            const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
            std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride), 0);
            // Cairo is given the full width with zeros after the run, while the solid blend gets
            // just the count. Both must leave the pixels after the run as they were.
            std::fill_n(mask.begin(), count, std::uint8_t { 255 });
            cairoMask(images[0], mask, w, 1, stride, ink);
            MaskBlend::solid(
                reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(images[1])), count, *ink.pixelKey());
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(images[0]), cairo_image_surface_get_data(images[1]),
                          static_cast<std::size_t>(w) * 4),
                0)
                << "count " << count << " alpha " << ink.a;
            for (auto* image : images)
                cairo_surface_destroy(image);
        }
}

// The blend is pixman's OVER of a solid colour through an A8 mask, byte for
// byte, for every coverage value, opaque and translucent colours and both
// 32-bit formats.
TEST(MaskBlend, MatchesCairosMaskComposite)
{
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55), Color::white(0.28),
        Color::rgb(0.02, 0.5, 0.98, 0.013) };
    for (cairo_format_t format : { CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24 })
        for (const Color& ink : inks) {
            const int w = 256, h = 3;
            cairo_surface_t* images[2];
            for (auto*& image : images) {
                image = cairo_image_surface_create(format, w, h);
                auto* px = cairo_image_surface_get_data(image);
                for (int i = 0; i < cairo_image_surface_get_stride(image) * h; ++i)
                    px[i] = static_cast<unsigned char>(i * 37 + i / 5);
                // Clamping makes the arbitrary bytes valid premultiplied pixels: with alpha 100, a
                // red of 200 becomes 100 and a red of 60 stays.
                if (format == CAIRO_FORMAT_ARGB32) // premultiplied: no channel above alpha
                    for (int i = 0; i < w * h; ++i) {
                        std::uint32_t& p = reinterpret_cast<std::uint32_t*>(px)[i];
                        std::uint32_t a = p >> 24;
                        p = a << 24 | std::min((p >> 16) & 255, a) << 16 | std::min((p >> 8) & 255, a) << 8
                            | std::min(p & 255, a);
                    }
                cairo_surface_mark_dirty(image);
            }
            std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h);
            // Each group of three holds v, 255 - v and v, with v = i / 3, so i = 30, 31, 32 give
            // 10, 245, 10. Over 768 entries v runs from 0 to 255, and light and heavy coverage sit
            // side by side.
            for (int i = 0; i < w * h; ++i)
                mask[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 3 == 1 ? 255 - i / 3 : i / 3);
            cairoMask(images[0], mask, w, h, cairo_format_stride_for_width(CAIRO_FORMAT_A8, w), ink);
            auto* pixels = cairo_image_surface_get_data(images[1]);
            // The blend handles one row at a time, so the caller steps both pointers: the image by
            // its stride in bytes, the mask by its width, which for 256 A8 pixels is also the
            // stride given to Cairo.
            for (int y = 0; y < h; ++y)
                MaskBlend::over(
                    reinterpret_cast<std::uint32_t*>(pixels + y * cairo_image_surface_get_stride(images[1])),
                    mask.data() + y * w, w, *ink.pixelKey());
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(images[0]), pixels,
                          static_cast<std::size_t>(cairo_image_surface_get_stride(images[1])) * h),
                0)
                << "format " << format << " alpha " << ink.a;
            bool cleared = true;
            for (auto v : mask)
                cleared = cleared && v == 0;
            EXPECT_TRUE(cleared);
            for (auto* image : images)
                cairo_surface_destroy(image);
        }
}
