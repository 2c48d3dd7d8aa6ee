#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/RectFill.hpp"
#include "Support/Pixels.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <string>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

constexpr int side = 40;

Path boxes(std::initializer_list<Rect> rects)
{
    Path p;
    for (const Rect& r : rects)
        p.appendRect(r);
    return p;
}

} // namespace

// The route's bytes are Cairo's own, so taking it changes no pixel: plain
// boxes at fractional places, boxes within one pixel, boxes sharing edge
// pixels, boxes partly off the image, opaque and translucent, at several
// scales, under no clip and under a clip of whole pixels.
TEST(RectFill, LeavesCairosOwnBytes)
{
    struct Case {
        std::string what;
        Path path;
    };
    Path pins;
    for (int i = 0; i < 9; ++i)
        pins.appendRect({ 3.3 + 2.6 * i, 4.45, 2.2, 30.15 });
    const Case cases[] = {
        { "a box", boxes({ { 4.3, 5.7, 25.45, 20.2 } }) },
        { "a box within a pixel", boxes({ { 10.2, 3.1, 0.35, 0.5 } }) },
        { "whole edges", boxes({ { 3, 4, 20, 11 } }) },
        { "a wide box", boxes({ { -6.7, 12.2, 60.1, 3.3 } }) },
        { "pins sharing pixels", pins },
        { "boxes meeting", boxes({ { 5.25, 5.5, 10.5, 10.1 }, { 15.75, 5.5, 10.5, 10.1 }, { 5.25, 15.6, 21, 4.4 } }) },
    };
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55) };
    for (double scale : { 1.0, 1.5, 2.0 })
        for (int clip = 0; clip < 2; ++clip)
            for (const Case& c : cases)
                for (Color ink : inks) {
                    PixelCanvas fast(side, side, scale), exact(side, side, scale);
                    for (auto* p : { &fast, &exact }) {
                        testing_support::stripedGround(p->canvas, side);
                        if (clip == 1)
                            p->canvas.clipToRect({ 2 / scale, 3 / scale, 50 / scale, 31 / scale });
                    }
                    cairo_t* cr = exact.canvas.context();
                    CairoCanvas::appendPath(cr, c.path);
                    cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
                    cairo_fill(cr);
                    RectFill route;
                    const Rect whole { 2 * 1.0, (side - 34 / scale) * scale, 50, 31 };
                    EXPECT_TRUE(
                        route.tryFill(fast.canvas.context(), c.path, ink, clip == 1, clip == 1 ? &whole : nullptr))
                        << c.what;
                    EXPECT_EQ(testing_support::differingPixels(fast, exact, static_cast<int>(side * scale)), 0)
                        << c.what << " at scale " << scale << (clip ? ", clipped" : "") << ", alpha " << ink.a;
                }
}

// A canvas's rect is Cairo's `cairo_rectangle`, whose far sides are rounded
// apart from its near ones: the route draws the same bytes.
TEST(RectFill, RectsOfTheCanvasLeaveCairosBytes)
{
    const Rect rects[] = { { 4.3, 5.7, 25.45, 20.2 }, { 10.2, 3.1, 0.35, 0.5 }, { 30.4, 30.6, -12.33, -7.91 },
        { 1.0 / 3, 2.0 / 3, 100.0 / 3, 50.0 / 7 } };
    for (double scale : { 1.0, 1.5 })
        for (const Rect& r : rects) {
            PixelCanvas fast(side, side, scale), exact(side, side, scale);
            for (auto* p : { &fast, &exact })
                testing_support::stripedGround(p->canvas, side);
            const Color ink = Color::rgb(1, 0.6, 0.1);
            cairo_t* cr = exact.canvas.context();
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
            cairo_fill(cr);
            RectFill route;
            EXPECT_TRUE(route.tryFillRect(fast.canvas.context(), r, ink, false, nullptr));
            EXPECT_EQ(testing_support::differingPixels(fast, exact, static_cast<int>(side * scale)), 0)
                << r.x << "," << r.y << " at scale " << scale;
        }
}

// What Cairo would fill otherwise is left to it: overlapping boxes (their
// union, not their sum), slanted sides, a turned transform.
TEST(RectFill, LeavesOtherShapesToCairo)
{
    PixelCanvas c(side, side);
    cairo_t* cr = c.canvas.context();
    const Color ink = Color::rgb(1, 0.6, 0.1);
    RectFill route;
    Path slanted;
    slanted.moveTo({ 2, 2 });
    slanted.lineTo({ 20, 3 });
    slanted.lineTo({ 20, 20 });
    slanted.lineTo({ 2, 20 });
    slanted.close();
    EXPECT_FALSE(route.tryFill(cr, boxes({ { 2, 2, 10, 10 }, { 8, 8, 10, 10 } }), ink, false, nullptr));
    EXPECT_FALSE(route.tryFill(cr, slanted, ink, false, nullptr));
    EXPECT_FALSE(route.tryFill(cr, Path::oval({ 2, 2, 10, 10 }), ink, false, nullptr));
    cairo_rotate(cr, 0.3);
    EXPECT_FALSE(route.tryFill(cr, boxes({ { 2, 2, 10, 10 } }), ink, false, nullptr));
}
