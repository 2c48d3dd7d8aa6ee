#include "Common/RandomSource.hpp"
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

void cairoFill(PixelCanvas& c, const Path& p, Color ink)
{
    cairo_t* cr = c.canvas.context();
    CairoCanvas::appendPath(cr, p);
    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
    cairo_fill(cr);
}

Path polygon(std::initializer_list<Point> points)
{
    Path p;
    for (const Point& q : points)
        p.isEmpty() ? p.moveTo(q) : p.lineTo(q);
    p.close();
    return p;
}

Path hexagon(Point c, double r, double turn)
{
    Path p;
    for (int k = 0; k < 6; ++k) {
        const Point q { c.x + r * std::cos(turn + k * M_PI / 3), c.y + r * std::sin(turn + k * M_PI / 3) };
        k == 0 ? p.moveTo(q) : p.lineTo(q);
    }
    p.close();
    return p;
}

Path pie(Point c, double r, double from, double to)
{
    Path p;
    p.moveTo(c);
    p.arc(c, r, from, to);
    p.close();
    return p;
}

// Twice the signed area of a straight-sided path's outlines, in points.
double area(const Path& p)
{
    double sum = 0;
    Point first {}, last {};
    for (const auto& e : p.elements()) {
        if (e.op == Path::Op::move)
            first = last = e.p;
        else if (e.op == Path::Op::line || e.op == Path::Op::close) {
            const Point to = e.op == Path::Op::line ? e.p : first;
            sum += last.x * to.y - to.x * last.y;
            last = to;
        }
    }
    return std::abs(sum) / 2;
}

// A uniform zoom about a point, as the board draws, and a turn.
struct Transform {
    double zoom = 1, turn = 0;
    void apply(Canvas& c) const
    {
        c.translate(30, 30);
        c.scale(zoom, zoom);
        c.translate(-30, -30);
        if (turn != 0)
            c.concat(AffineTransform::rotation(turn));
    }
};

struct Shape {
    const char* name;
    Path path;
    bool straight = false; // its area is that of its points
    double pixelsPerPoint = 1;
    Transform t = {};
    // Most a pixel's shade may differ from Cairo's. Where two sides cross
    // inside a pixel, the part both cover counts twice, up to the whole
    // pixel: that pixel may come out a quarter darker or lighter.
    int worst = 40;
};

std::vector<Shape> shapes()
{
    Path star;
    for (int k = 0; k < 5; ++k) {
        const double a = M_PI / 2 + k * 4 * M_PI / 5;
        const Point q { 32 + 24 * std::cos(a), 32 + 24 * std::sin(a) };
        k == 0 ? star.moveTo(q) : star.lineTo(q);
    }
    star.close();
    Path ring;
    ring.arc({ 31.4, 32.2 }, 20, 0, 360);
    ring.close();
    ring.moveTo({ 41.4, 32.2 });
    ring.arc({ 31.4, 32.2 }, 10, 0, -360, true);
    ring.close();
    Path blob;
    blob.moveTo({ 10.3, 20.6 });
    blob.curveTo({ 50.2, 14.1 }, { 25.7, 2.2 }, { 41.9, 4.4 });
    blob.curveTo({ 20.1, 52.8 }, { 60.5, 40.3 }, { 44.6, 61.7 });
    blob.close();
    return {
        { "hex core", hexagon({ 32.3, 31.7 }, 20, 0.4), true },
        { "hex core at 4K", hexagon({ 32.3, 31.7 }, 14, -0.7), true, 2 },
        { "triangle", polygon({ { 5.2, 7.9 }, { 58.6, 20.3 }, { 21.1, 55.5 } }), true },
        { "triangle the other way round", polygon({ { 5.2, 7.9 }, { 21.1, 55.5 }, { 58.6, 20.3 } }), true },
        { "box turned", Path::rect({ 15.5, 20.2, 30, 12 }), true, 1, { 1, 0.45 } },
        { "pie", pie({ 30.6, 29.4 }, 24, 20, 110) },
        { "wedge zoomed", pie({ 30.6, 29.4 }, 8, 200, 330), false, 1, { 2.35 } },
        { "body past the box route", Path::roundedRect({ 5.3, 10.6, 54.2, 30.1 }, 3, 3), false, 2 },
        { "crossed star", star, false, 1, {}, 72 },
        { "ring round a hole", ring },
        { "curved blob", blob },
        { "off the edge", hexagon({ 2.5, 60.1 }, 15, 0.2), false },
    };
}

} // namespace

// Each shape lands where Cairo's fill puts it with the same ink: the area
// each pixel holds against Cairo's samples differs in shade at the edges,
// never in place. A self-crossing star and a ring round a hole fill by the
// non-zero rule.
TEST(PolygonFill, FillsMatchCairosInkAndPlace)
{
    const Color ink = Color::white();
    for (const auto& s : shapes()) {
        PixelCanvas fast(side, side, s.pixelsPerPoint), exact(side, side, s.pixelsPerPoint);
        for (auto* p : { &fast, &exact })
            s.t.apply(p->canvas);
        PolygonFill route;
        ASSERT_TRUE(route.tryFill(fast.canvas.context(), s.path, ink, false)) << s.name;
        cairoFill(exact, s.path, ink);
        const auto inks = testing_support::compareInk(fast, exact, static_cast<int>(side * s.pixelsPerPoint));
        ASSERT_GT(inks.b.total, 0) << s.name;
        if (s.straight) {
            const double perPoint = s.pixelsPerPoint * s.t.zoom;
            const double shape = area(s.path) * perPoint * perPoint;
            EXPECT_NEAR(inks.a.total / 255, shape, std::max(0.5, shape * 0.003)) << s.name;
        }
        EXPECT_NEAR(inks.a.total / inks.b.total, 1.0, 0.01) << s.name;
        EXPECT_NEAR(inks.a.x, inks.b.x, 0.02) << s.name;
        EXPECT_NEAR(inks.a.y, inks.b.y, 0.02) << s.name;
        EXPECT_LT(inks.worst, s.worst) << s.name;
    }
}

// Sides that run along the edge of the shape's pixel box, from a whole
// pixel's edge, keep their coverage inside the box however the steps down
// them round, and the ink stays where Cairo puts it.
TEST(PolygonFill, SidesOnTheBoxEdgesStayInside)
{
    glimmer::RandomSource random(20261217);
    for (int i = 0; i < 200; ++i) {
        // Points 0.5 apart: whole device pixels on the canvas's y-up grid.
        auto at = [&](double lo, double hi) { return std::round(random.uniform(lo, hi) * 2) / 2; };
        const double left = at(2, 20), right = left + at(1, 30);
        const double edge = i % 2 ? left : right, far = i % 2 ? right : left;
        const Path p = polygon({ { edge, at(2, 60) }, { edge, at(2, 60) }, { far, at(2, 60) } });
        PixelCanvas fast(side, side), exact(side, side);
        PolygonFill route;
        if (!route.tryFill(fast.canvas.context(), p, Color::white(), false))
            continue;
        cairoFill(exact, p, Color::white());
        const auto inks = testing_support::compareInk(fast, exact, side);
        EXPECT_NEAR(inks.a.total / 255, inks.b.total / 255, std::max(1.0, inks.b.total / 255 * 0.01)) << i;
    }
}

// Boxes, which Cairo fills for less, what is too big for the route and
// what draws nothing go to Cairo, with nothing drawn here.
TEST(PolygonFill, LeavesBoxesAndLargeShapesToCairo)
{
    Path pins;
    for (int i = 0; i < 6; ++i)
        pins.appendRect({ 5.0 + i * 9.3, 20.2, 4.4, 6.1 });
    const double over = std::sqrt(PolygonFill::maxPixels) + 2;
    Path backwards; // Cairo's arc runs forwards: an end behind the start draws nothing
    backwards.arc({ 30, 30 }, 10, 0, -360);
    Path dot;
    dot.arc({ 30, 30 }, 0, 0, 360);
    struct Case {
        const char* name;
        Path path;
        bool taken;
        double pixelsPerPoint = 1;
    };
    const Case cases[] = {
        { "hexagon", hexagon({ 30, 30 }, 12, 0.3), true },
        { "rect", Path::rect({ 10.3, 12.6, 30, 20 }), false },
        { "row of pins", pins, false },
        { "past the largest", hexagon({ 30, 30 }, over / 2 / 0.866 + 1, 0), false },
        { "past the largest at 4K", hexagon({ 30, 30 }, over / 4 / 0.866 + 1, 0), false, 2 },
        { "full arc backwards", backwards, false },
        { "arc of no radius", dot, false },
        { "a lone move", polygon({ { 3, 4 } }), false },
    };
    const Color ink = Color::rgb(0.9, 0.5, 0.2, 0.8);
    for (const auto& c : cases) {
        PixelCanvas routed(side, side, c.pixelsPerPoint), exact(side, side, c.pixelsPerPoint);
        PolygonFill route;
        EXPECT_EQ(route.tryFill(routed.canvas.context(), c.path, ink, false), c.taken) << c.name;
        if (c.taken)
            continue;
        cairoFill(exact, c.path, ink);
        cairoFill(routed, c.path, ink);
        routed.image.flush();
        exact.image.flush();
        int differing = 0;
        for (int y = 0; y < static_cast<int>(side * c.pixelsPerPoint); ++y)
            for (int x = 0; x < static_cast<int>(side * c.pixelsPerPoint); ++x)
                differing += routed.image.pixel(x, y) != exact.image.pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// A partial repaint clips to the boxes it repaints: inside them it must
// leave the very bytes a whole repaint does, and nothing outside, whether
// the clip keeps to whole pixels (laid down here) or not (through Cairo).
TEST(PolygonFill, ClippedFillsLeaveTheSameBytes)
{
    std::vector<Path> fills;
    for (const auto& s : shapes())
        if (s.t.zoom == 1 && s.t.turn == 0)
            fills.push_back(s.path);
    for (double scale : { 1.0, 1.5, 2.0 }) {
        const auto counts = testing_support::clippedRepaint(fills, side, scale);
        EXPECT_EQ(counts.differing, 0) << "at scale " << scale;
        EXPECT_EQ(counts.leaking, 0) << "at scale " << scale;
    }
}
