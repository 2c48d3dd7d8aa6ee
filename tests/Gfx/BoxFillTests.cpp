#include "Gfx/Cairo/BoxFill.hpp"
#include "Gfx/Cairo/PolygonFill.hpp"
#include "Support/ClippedRepaint.hpp"
#include "Support/InkCompare.hpp"
#include "Support/Pixels.hpp"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

const int side = 64;

// Cairo's own fill of `p`, for comparison.
void exactFill(PixelCanvas& c, const Path& p, Color ink)
{
    cairo_t* cr = c.canvas.context();
    CairoCanvas::appendPath(cr, p);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
    cairo_fill(cr);
}

// What the canvas does with a fill this route declines: the route for
// slanted and curved sides, else Cairo.
void declinedFill(PixelCanvas& c, const Path& p, Color ink)
{
    PolygonFill next;
    if (!next.tryFill(c.canvas.context(), p, ink, false))
        exactFill(c, p, ink);
}

Path circle(Point c, double r, double from = 0, double to = 360, bool clockwise = false)
{
    Path p;
    p.arc(c, r, from, to, clockwise);
    return p;
}

// The transform a zoomed board draws under: a uniform scale about a point.
struct Transform {
    double zoom = 1, sx = 1, sy = 1, turn = 0;
    void apply(Canvas& c) const
    {
        c.translate(30, 30);
        c.scale(zoom * sx, zoom * sy);
        c.translate(-30, -30);
        if (turn != 0)
            c.concat(AffineTransform::rotation(turn));
    }
};

struct Shape {
    const char* name;
    Path path;
    double pixelsPerPoint = 1;
    Transform t = {};
};

std::vector<Shape> boxes()
{
    return {
        { "pulse dot", Path::oval({ 20.3, 30.7, 4.4, 4.4 }) },
        { "small via", Path::oval({ 10.55, 12.2, 7, 7 }) },
        { "hub", Path::oval({ 14.1, 17.8, 31, 31 }) },
        { "big disc", Path::oval({ 3.2, 4.9, 56, 56 }) },
        { "ellipse", Path::oval({ 6.4, 20.3, 50, 18 }) },
        { "tall ellipse", Path::oval({ 25.4, 4.3, 9, 52 }) },
        { "full arc", circle({ 31.3, 29.6 }, 12.2) },
        { "clockwise full arc", circle({ 31.3, 29.6 }, 12.2, 90, -270, true) },
        { "disc at 4K", Path::oval({ 10.3, 11.1, 9, 9 }), 2 },
        { "zoomed via", Path::oval({ 27.1, 26.3, 4, 4 }), 1, { 3.7 } },
        { "mirrored", Path::oval({ 20.3, 22.7, 14, 14 }), 1, { 1, -1, 1 } },
        { "stretched", Path::oval({ 20.3, 22.7, 14, 14 }), 1, { 1, 1.8, 0.7 } },
        { "chip body", Path::roundedRect({ 6.3, 20.6, 50.2, 14.7 }, 2.5, 2.5) },
        { "capsule", Path::roundedRect({ 6.3, 20.6, 50.2, 9 }, 4.5, 4.5) },
        { "uneven corners", Path::roundedRect({ 10.7, 18.2, 30, 24 }, 6, 3) },
        { "chip at 4K", Path::roundedRect({ 10.7, 18.2, 20.4, 8.9 }, 2, 2), 2 },
        { "zoomed chip", Path::roundedRect({ 22.1, 25.3, 12, 6 }, 1, 1), 1, { 2.6 } },
    };
}

} // namespace

// Each oval lands where Cairo's fill puts it with the same ink: edges differ
// in shade by a little, never in place, and small dots are no bolder.
TEST(BoxFill, FillsMatchCairosInkAndPlace)
{
    const Color ink = Color::white();
    for (const auto& s : boxes()) {
        PixelCanvas fast(side, side, s.pixelsPerPoint), exact(side, side, s.pixelsPerPoint);
        for (auto* p : { &fast, &exact })
            s.t.apply(p->canvas);
        BoxFill probe;
        ASSERT_TRUE(probe.tryFill(fast.canvas.context(), s.path, Color::black(0), false)) << s.name;
        fast.canvas.setFillColor(ink);
        fast.canvas.fill(s.path);
        exactFill(exact, s.path, ink);
        const auto inks = testing_support::compareInk(fast, exact, static_cast<int>(side * s.pixelsPerPoint));
        ASSERT_GT(inks.b.total, 0) << s.name;
        // Cairo flattens curves into chords a tenth of a pixel inside them,
        // so its ink falls short of a dot's area by up to 3 %; here the ink
        // is the shape's area.
        BoxFill::Box b;
        ASSERT_TRUE(probe.boxOf(s.path, b)) << s.name;
        const double perPoint = s.pixelsPerPoint * s.t.zoom;
        const double area = (4 * b.halfWidth * b.halfHeight - (4 - M_PI) * b.rx * b.ry) * perPoint * perPoint
            * std::abs(s.t.sx * s.t.sy);
        EXPECT_NEAR(inks.a.total / 255, area, std::max(0.1, area * 0.005)) << s.name;
        EXPECT_NEAR(inks.a.total / inks.b.total, 1.0, 0.03) << s.name;
        EXPECT_NEAR(inks.a.x, inks.b.x, 0.02) << s.name;
        EXPECT_NEAR(inks.a.y, inks.b.y, 0.02) << s.name;
        EXPECT_LT(inks.worst, 40) << s.name;
    }
}

// What is no whole box or oval, or would not draw as Cairo draws it, goes on
// to the next route with nothing drawn here.
TEST(BoxFill, TakesOnlyWholeBoxes)
{
    Path twoOvals = Path::oval({ 10, 10, 12, 12 }); // overlapping: one fill blends them once
    twoOvals.appendOval({ 18, 18, 12, 12 });
    Path movedArc; // a straight line from the move to the arc's start
    movedArc.moveTo({ 5, 5 });
    movedArc.arc({ 30, 30 }, 12, 0, 360);
    auto shifted = Path::oval({ 10, 10, 30, 30 }).elements();
    shifted[2].c1.x += 3;
    Path bent;
    bent.assign(shifted.data(), shifted.size());
    const double over = std::sqrt(BoxFill::maxBoxPixels) + 2; // a side just past the largest box
    struct Case {
        const char* name;
        Path path;
        bool taken;
        Transform t = {};
        double pixelsPerPoint = 1;
    };
    const Case cases[] = {
        { "oval", Path::oval({ 10, 12, 30, 20 }), true },
        { "full arc, closed",
            [] {
                Path p = circle({ 30, 30 }, 10);
                p.close();
                return p;
            }(),
            true },
        { "half arc", circle({ 30, 30 }, 10, 0, 180), false },
        // Cairo's arc runs forwards: an end behind the start draws nothing.
        { "full arc backwards", circle({ 30, 30 }, 10, 0, -360), false },
        { "clockwise arc forwards", circle({ 30, 30 }, 10, 0, 360, true), false },
        { "arc after a move", movedArc, false },
        { "two ovals", twoOvals, false },
        { "bent oval", bent, false },
        { "rounded rect", Path::roundedRect({ 10, 10, 30, 20 }, 5, 5), true },
        { "rect", Path::rect({ 10, 10, 30, 20 }), false },
        { "rotated", Path::oval({ 10, 12, 30, 20 }), false, { 1, 1, 1, 0.4 } },
        { "rotated rounded rect", Path::roundedRect({ 10, 12, 30, 20 }, 4, 4), false, { 1, 1, 1, 0.4 } },
        { "below a pixel", Path::oval({ 30, 30, 1.6, 1.6 }), false },
        { "corners below a pixel", Path::roundedRect({ 10, 10, 30, 20 }, 0.6, 0.6), false },
        { "a pixel at 4K", Path::oval({ 30, 30, 1.1, 1.1 }), true, {}, 2 },
        { "largest disc", Path::oval({ 0, 0, 128, 128 }), true, {}, 2 },
        { "past the largest disc", Path::oval({ 0, 0, 130, 130 }), false, {}, 2 },
        { "past the largest box", Path::roundedRect({ 0, 0, over, over }, 4, 4), false },
        { "zoomed past the largest box", Path::roundedRect({ 25, 25, 10, 10 }, 2, 2), false, { over / 10 } },
    };
    const Color ink = Color::rgb(0.9, 0.5, 0.2, 0.8);
    for (const auto& c : cases) {
        PixelCanvas probeCanvas(side, side, c.pixelsPerPoint);
        c.t.apply(probeCanvas.canvas);
        BoxFill probe;
        EXPECT_EQ(probe.tryFill(probeCanvas.canvas.context(), c.path, Color::black(0), false), c.taken) << c.name;
        if (c.taken)
            continue;
        PixelCanvas routed(side, side, c.pixelsPerPoint), exact(side, side, c.pixelsPerPoint);
        for (auto* p : { &routed, &exact })
            c.t.apply(p->canvas);
        routed.canvas.setFillColor(ink);
        routed.canvas.fill(c.path);
        declinedFill(exact, c.path, ink);
        EXPECT_EQ(testing_support::differingPixels(routed, exact, static_cast<int>(side * c.pixelsPerPoint)), 0)
            << c.name;
    }
}

// A path of several boxes far enough apart that no pixel takes ink from two
// is laid down box by box: byte for byte the boxes filled one at a time.
// Anything else it holds sends all of it on to the next route, with nothing
// drawn first.
TEST(BoxFill, FillsBoxesApartOneByOne)
{
    auto join = [](std::initializer_list<Path> parts) {
        std::vector<Path::Element> e;
        for (const Path& part : parts)
            e.insert(e.end(), part.elements().begin(), part.elements().end());
        Path p;
        p.assign(e.data(), e.size());
        return p;
    };
    const Path dot = Path::oval({ 8.3, 8.6, 4, 4 }), far = Path::oval({ 40.2, 12.7, 4, 4 });
    const Path pad = Path::roundedRect({ 20.4, 40.1, 12, 6 }, 1.5, 1.5);
    // Ink ramps a pixel past each edge: these two leave no pixel between.
    const Path near = Path::oval({ 14.2, 8.6, 4, 4 });
    Path arc;
    arc.arc({ 40, 40 }, 5, 0, 360);
    Path many;
    for (int i = 0; i < 65; ++i)
        many.appendOval({ 2.0 + (i % 8) * 7.5, 2.0 + (i / 8) * 7, 3, 3 });
    struct Case {
        const char* name;
        Path path;
        bool taken;
        double pixelsPerPoint = 1;
    };
    const Case cases[] = {
        { "ring of dots", join({ dot, far, Path::oval({ 30.1, 50.3, 4, 4 }) }), true },
        { "dots and a pad", join({ dot, pad }), true },
        { "dots at 4K", join({ dot, far }), true, 2 },
        { "touching ramps", join({ dot, near }), false },
        { "a dot then an arc", join({ dot, arc }), false },
        { "a dot then a rect", join({ dot, Path::rect({ 30, 30, 10, 10 }) }), false },
        { "a dot then an open piece",
            [&] {
                Path p = dot;
                p.moveTo({ 30, 30 });
                p.lineTo({ 40, 30 });
                p.lineTo({ 35, 38 });
                return p;
            }(),
            false },
        { "more pieces than taken", many, false },
    };
    const Color ink = Color::rgb(0.2, 0.8, 0.6, 0.7);
    for (const auto& c : cases) {
        PixelCanvas probeCanvas(side, side, c.pixelsPerPoint);
        BoxFill probe;
        EXPECT_EQ(probe.tryFillEach(probeCanvas.canvas.context(), c.path, Color::black(0), false), c.taken) << c.name;
        PixelCanvas routed(side, side, c.pixelsPerPoint), expected(side, side, c.pixelsPerPoint);
        routed.canvas.setFillColor(ink);
        routed.canvas.fill(c.path);
        if (c.taken) {
            expected.canvas.setFillColor(ink);
            const auto& e = c.path.elements();
            for (std::size_t from = 0, i = 0; i < e.size(); ++i)
                if (e[i].op == Path::Op::close) {
                    Path piece;
                    piece.assign(e.data() + from, i + 1 - from);
                    expected.canvas.fill(piece);
                    from = i + 1;
                }
        } else {
            declinedFill(expected, c.path, ink);
        }
        EXPECT_EQ(testing_support::differingPixels(routed, expected, static_cast<int>(side * c.pixelsPerPoint)), 0)
            << c.name;
    }
}

// Inside a box, where it covers whole pixels, the bytes are the very ones
// Cairo's fill leaves: the solid middles blend as pixman does.
TEST(BoxFill, SolidInsidesAreCairosBytes)
{
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55), Color::white(0.28),
        Color::rgb(0.9, 0.2, 0.4, 0.02) };
    // Both boxes are within the route's largest at both scales.
    const Rect boxes[] = { { 6.4, 9.7, 50.3, 40.6 }, { 12.2, 20.7, 30.1, 20.3 } };
    int taken = 0;
    for (const Rect& box : boxes)
        for (double scale : { 1.0, 2.0 })
            for (const Color& ink : inks) {
                PixelCanvas fast(side, side, scale), exact(side, side, scale);
                const Path path = Path::roundedRect(box, 4, 4);
                BoxFill probe;
                if (!probe.tryFill(fast.canvas.context(), path, Color::black(0), false))
                    continue; // too big for the route at this scale
                ++taken;
                for (auto* p : { &fast, &exact })
                    for (double x = 0.3; x < side; x += 3) {
                        p->canvas.setFillColor(Color::rgb(0.2, 0.1 + x / 100, 0.6, 0.2 + x / 90));
                        p->canvas.fillRect({ x, 0, 1.7, side });
                    }
                fast.canvas.setFillColor(ink);
                fast.canvas.fill(path);
                exactFill(exact, path, ink);
                fast.image.flush();
                exact.image.flush();
                // Rows run top-down in the image; whole pixels a pixel in from the
                // straight sides, all the way up to the corners' rows.
                const int x0 = static_cast<int>(std::ceil((box.minX() + 4) * scale)) + 1;
                const int x1 = static_cast<int>(std::floor((box.maxX() - 4) * scale)) - 1;
                const int y0 = static_cast<int>(std::ceil((side - box.maxY()) * scale)) + 1;
                const int y1 = static_cast<int>(std::floor((side - box.minY()) * scale)) - 1;
                int differing = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        differing += fast.image.pixel(x, y) != exact.image.pixel(x, y);
                EXPECT_EQ(differing, 0) << box.width << " wide at scale " << scale << ", alpha " << ink.a;
            }
    EXPECT_EQ(taken, 4 * static_cast<int>(std::size(inks)));
}

// A partial repaint clips to the boxes it repaints: inside them it must
// leave the very bytes a whole repaint does, and nothing outside, whether
// the clip keeps to whole pixels (laid down here) or not (through Cairo).
TEST(BoxFill, ClippedFillsLeaveTheSameBytes)
{
    const Path shapes[] = { Path::oval({ 14.3, 12.1, 30, 30 }), Path::oval({ 8.2, 30.6, 40, 14 }),
        circle({ 22.4, 23.5 }, 5.3), Path::oval({ 30.1, 40.2, 3, 3 }),
        Path::roundedRect({ 5.5, 20.3, 50.2, 14.7 }, 3, 3), Path::roundedRect({ 20.3, 3.6, 7.2, 55.1 }, 1.5, 2) };
    for (double scale : { 1.0, 1.5, 2.0 }) {
        const auto counts = testing_support::clippedRepaint(shapes, side, scale);
        EXPECT_EQ(counts.differing, 0) << "at scale " << scale;
        EXPECT_EQ(counts.leaking, 0) << "at scale " << scale;
    }
}
