/*
 * Draws the same ink three ways on identical striped grounds: ground alone, ink unclipped, and ink
 * under a fractional box clip. Each pixel is then classed by how much of it the box covers, and
 * the clipped result is held against the ground, the unclipped ink, or the range between them.
 * This repeats for each shape, ink and scale, with mismatches counted per combination so a failure
 * names its case once.
 */
#include "Gfx/Canvas.hpp"
#include "Support/Pixels.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

constexpr int side = 60;

// Takes the path by value, so the width is set on a copy and the caller's path keeps its own.
Path stroked(Path p, double width)
{
    p.setLineWidth(width);
    return p;
}

// How much of [p, p + 1) lies within [lo, hi).
double share(double lo, double hi, int p)
{
    // The clamp turns a negative overlap into 0: with hi = 40.75, pixel 40 gets 0.75 and pixel 41
    // gets -0.25, so 0. Interior pixels give exactly 1, which the == tests below rely on.
    return std::clamp(std::min(hi, p + 1.0) - std::max(lo, p + 0.0), 0.0, 1.0);
}

} // namespace

// Under a clip of one box whose edges fall inside pixels (a panel's plot at
// a fractional place), each route cuts its ink by the box: nothing outside
// the box, the very bytes of the unclipped ink on pixels it holds whole, and
// on those it holds in part no more than that ink.
TEST(PixelClip, OneBoxCutsInkByItsShareOfEachPixel)
{
    Path triangle;
    triangle.moveTo({ 4.2, 6.1 });
    triangle.lineTo({ 52.7, 20.4 });
    triangle.lineTo({ 15.3, 55.8 });
    triangle.close();
    Path wave;
    wave.moveTo({ 2.5, 30.2 });
    for (int i = 1; i <= 12; ++i)
        wave.lineTo({ 2.5 + 4.6 * i, 30.2 + (i % 2 ? 14.3 : -12.1) });
    // Pins 0, 6 and 7 lie wholly outside the clip in x, while the rest cross its top and bottom
    // edges.
    Path pins;
    for (int i = 0; i < 8; ++i)
        pins.appendRect({ 6.4 + 6.3 * i, 5.7, 2.2, 50.4 });
    struct Case {
        std::string route;
        Path path;
        bool stroke;
    };
    const Case cases[] = {
        { "rounded box", Path::roundedRect({ 5.5, 7.3, 48.2, 44.7 }, 3, 3), false },
        { "oval", Path::oval({ 6.2, 4.9, 50.3, 51.1 }), false },
        { "polygon", triangle, false },
        { "plain box", Path::rect({ 3.3, 4.7, 52.6, 51.2 }), false },
        { "boxes", pins, false },
        { "thin stroke", stroked(wave, 1.4), true },
    };
    const Color inks[] = { Color::rgb(1, 0.6, 0.1), Color::rgb(0.3, 0.9, 1, 0.55) };
    const Rect clip { 10.3, 8.6, 30.45, 25.2 };
    for (double scale : { 1.0, 1.5 })
        for (const Case& c : cases)
            for (Color ink : inks) {
                PixelCanvas bare(side, side, scale), whole(side, side, scale), cut(side, side, scale);
                for (auto* p : { &bare, &whole, &cut })
                    testing_support::stripedGround(p->canvas, side);
                // The clip comes after the ground, or pixels outside it would lack stripes and
                // differ from bare.
                cut.canvas.clipToRect(clip);
                for (auto* p : { &whole, &cut }) {
                    p->canvas.setFillColor(ink);
                    p->canvas.setStrokeColor(ink);
                    if (c.stroke)
                        p->canvas.stroke(c.path);
                    else
                        p->canvas.fill(c.path);
                }
                for (auto* p : { &bare, &whole, &cut })
                    p->image.flush();
                // Image rows run top-down.
                const double x0 = clip.minX() * scale, x1 = clip.maxX() * scale;
                // Canvas y runs up, so the box's top edge gives the first row: at scale 1, 60 -
                // 33.8 = 26.2 down to 60 - 8.6 = 51.4.
                const double y0 = (side - clip.maxY()) * scale, y1 = (side - clip.minY()) * scale;
                int outside = 0, inside = 0, edges = 0;
                const int pixels = static_cast<int>(std::ceil(side * scale));
                for (int y = 0; y < pixels; ++y)
                    for (int x = 0; x < pixels; ++x) {
                        const double s = share(x0, x1, x) * share(y0, y1, y);
                        const std::uint32_t b = bare.at(x, y), w = whole.at(x, y), k = cut.at(x, y);
                        if (s == 0) {
                            outside += k != b;
                        } else if (s == 1) {
                            inside += k != w;
                        } else {
                            for (int shift : { 0, 8, 16 }) {
                                const int cb = (b >> shift) & 255, cw = (w >> shift) & 255, ck = (k >> shift) & 255;
                                // Partial coverage must land between ground and full ink in each
                                // colour channel, give or take one level for rounding: 40 and 200
                                // allow 39 to 201.
                                edges += ck < std::min(cb, cw) - 1 || ck > std::max(cb, cw) + 1;
                            }
                        }
                    }
                const std::string what
                    = c.route + " at scale " + std::to_string(scale) + ", alpha " + std::to_string(ink.a);
                EXPECT_EQ(outside, 0) << what;
                EXPECT_EQ(inside, 0) << what;
                EXPECT_EQ(edges, 0) << what;
            }
}
