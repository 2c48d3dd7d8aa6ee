#include "Gfx/Cairo/FrameStroke.hpp"
#include "Support/Pixels.hpp"

#include <cairo.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace gfx;
using testing_support::PixelCanvas;

TEST(CairoCanvas, YUpRectFillsBottomLeftPixels)
{
    PixelCanvas p(40, 30);
    p.canvas.setFillColor(Color::rgb(1, 0, 0));
    p.canvas.fillRect({ 0, 0, 10, 5 });
    p.image.flush();
    EXPECT_EQ(p.at(0, 29), 0xFF0000u); // bottom-left pixel
    EXPECT_EQ(p.at(9, 25), 0xFF0000u); // top-right pixel of the rect
    EXPECT_EQ(p.at(10, 29), 0x000000u);
    EXPECT_EQ(p.at(0, 24), 0x000000u);
    EXPECT_EQ(p.at(0, 0), 0x000000u); // the top-left stays empty
}

TEST(CairoCanvas, ScaleMapsPointsToPixels)
{
    PixelCanvas p(20, 10, 2);
    p.canvas.setFillColor(Color::rgb(0, 1, 0));
    p.canvas.fillRect({ 15, 5, 5, 5 }); // the top-right quarter in points
    EXPECT_EQ(p.at(39, 0), 0x00FF00u);
    EXPECT_EQ(p.at(30, 9), 0x00FF00u);
    EXPECT_EQ(p.at(29, 9), 0u);
    EXPECT_EQ(p.at(30, 10), 0u);
}

TEST(CairoCanvas, RestoreBringsBackClipTransformAndColours)
{
    PixelCanvas p(20, 20);
    p.canvas.setFillColor(Color::rgb(0, 0, 1));
    p.canvas.save();
    p.canvas.clipToRect({ 0, 0, 5, 5 });
    p.canvas.translate(10, 10);
    p.canvas.setFillColor(Color::rgb(1, 0, 0));
    p.canvas.fillRect({ -10, -10, 20, 20 }); // clipped to the bottom-left 5x5
    p.canvas.restore();
    p.canvas.fillRect({ 15, 15, 5, 5 }); // untransformed, blue, unclipped
    EXPECT_EQ(p.at(2, 17), 0xFF0000u);
    EXPECT_EQ(p.at(7, 17), 0u);
    EXPECT_EQ(p.at(17, 2), 0x0000FFu);
}

TEST(CairoCanvas, ArcsRunCounterClockwiseInYUpSpace)
{
    // A quarter pie from 0 to 90 degrees sits above and right of the centre.
    PixelCanvas p(40, 40);
    Path pie;
    pie.moveTo({ 20, 20 });
    pie.arc({ 20, 20 }, 15, 0, 90);
    pie.close();
    p.canvas.setFillColor(Color::white());
    p.canvas.fill(pie);
    EXPECT_EQ(p.at(25, 15), 0xFFFFFFu); // up-right of the centre in pixels
    EXPECT_EQ(p.at(15, 25), 0u);
    EXPECT_EQ(p.at(25, 25), 0u);

    PixelCanvas q(40, 40);
    Path cw;
    cw.moveTo({ 20, 20 });
    cw.arc({ 20, 20 }, 15, 0, 90, true); // the other three quarters
    cw.close();
    q.canvas.setFillColor(Color::white());
    q.canvas.fill(cw);
    EXPECT_EQ(q.at(25, 15), 0u);
    EXPECT_EQ(q.at(15, 25), 0xFFFFFFu);
}

namespace {
int inkRows(PixelCanvas& p, int w, int h, int& top, int& bottom, int& right)
{
    top = h;
    bottom = -1;
    right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p.at(x, y) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    return bottom - top + 1;
}
}

TEST(CairoCanvas, TextStandsUprightFromTheRectsTopLeft)
{
    PixelCanvas p(200, 60);
    p.canvas.drawText("T", Rect { 10, 0, 100, 50 }, Font::system(30), Color::white());
    p.image.flush();
    // The rect's top is at y = 50 points, 10 pixels below the image top; the
    // T's bar is its widest row and must be near the top of its ink.
    int top, bottom, right;
    inkRows(p, 200, 60, top, bottom, right);
    ASSERT_GE(top, 10);
    ASSERT_LT(top, 22);
    auto rowWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < 200; ++x)
            n += p.at(x, y) != 0;
        return n;
    };
    EXPECT_GT(rowWidth(top + 1), 3 * rowWidth(bottom - 1));
}

TEST(CairoCanvas, TextInARectWrapsAtItsWidthAndIsClipped)
{
    const char* text = "ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTEL";
    PixelCanvas wide(400, 100);
    wide.canvas.drawText(text, Rect { 0, 0, 400, 100 }, Font::system(12), Color::white());
    PixelCanvas narrow(400, 100);
    narrow.canvas.drawText(text, Rect { 0, 0, 80, 100 }, Font::system(12), Color::white());
    int t1, b1, r1, t2, b2, r2;
    int oneLine = inkRows(wide, 400, 100, t1, b1, r1);
    int wrapped = inkRows(narrow, 400, 100, t2, b2, r2);
    EXPECT_GT(r1, 250);
    EXPECT_LT(r2, 80); // nothing past the width
    EXPECT_GT(wrapped, 3 * oneLine); // several lines

    // A rect too short for the wrapped lines clips them at its bottom edge.
    PixelCanvas clipped(400, 100);
    clipped.canvas.drawText(text, Rect { 0, 70, 80, 30 }, Font::system(12), Color::white());
    int t3, b3, r3;
    inkRows(clipped, 400, 100, t3, b3, r3);
    EXPECT_LT(b3, 30);
}

// A wrapped text shows only the lines that fit whole: a rect one and a half
// lines high shows exactly what a rect of one line shows, never the cut tops
// of the second line. A rect lower than one line still shows the first.
TEST(CairoCanvas, TextInARectShowsOnlyWholeLines)
{
    const char* text = "ALPHA BRAVO CHARLIE";
    const Font font = Font::system(12);
    auto render = [&](double lines) {
        auto p = std::make_unique<PixelCanvas>(100, 100);
        double height = lines * p->canvas.metrics(font).lineHeight;
        p->canvas.drawText(text, Rect { 0, 90 - height, 60, height }, font, Color::white());
        p->image.flush();
        return p;
    };
    auto inkIn = [](PixelCanvas& p) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                n += p.at(x, y) != 0;
        return n;
    };
    auto one = render(1.02), oneAndAHalf = render(1.5), two = render(2.02), part = render(0.6);
    ASSERT_GT(inkIn(*one), 0);
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(one->image.surface()),
                  cairo_image_surface_get_data(oneAndAHalf->image.surface()),
                  static_cast<std::size_t>(one->image.stride()) * 100),
        0);
    EXPECT_GT(inkIn(*two), inkIn(*one) * 3 / 2);
    EXPECT_GT(inkIn(*part), 0);
}

TEST(CairoCanvas, MeasuresOneLine)
{
    PixelCanvas p(10, 10);
    Size a = p.canvas.measureText("MMMM", Font::monospaced(12));
    Size b = p.canvas.measureText("MMMMMMMM", Font::monospaced(12));
    EXPECT_NEAR(b.width, 2 * a.width, 1e-9);
    EXPECT_EQ(a.height, b.height);
    EXPECT_GT(a.height, 12);
    FontMetrics m = p.canvas.metrics(Font::monospaced(12));
    EXPECT_NEAR(m.ascent + m.descent, m.lineHeight, 1e-9);
    EXPECT_EQ(p.canvas.measureText("1111", Font::monospacedDigit(14)).width,
        p.canvas.measureText("8888", Font::monospacedDigit(14)).width);
}

// The glyph-table route and the Pango route must put the same pixels on
// screen, or switching a string between them would make text shimmer.
TEST(TextRenderer, FastPathMatchesPangoPixelForPixel)
{
    struct Case {
        const char* text;
        Font font;
        TextAlign align;
        Rect rect;
    };
    const Case cases[] {
        { "NODE 07  42.5%", Font::monospaced(11), TextAlign::left, { 3.3, 4.7, 180, 20 } },
        { "AVATAR Wave -> Tty {x}", Font::system(13.5, FontWeight::semibold), TextAlign::left, { 0.25, 10, 250, 30 } },
        { "0123456789", Font::monospacedDigit(17, FontWeight::bold), TextAlign::right, { 10, 5, 200, 30 } },
        { "CENTRED LABEL", Font::system(12, FontWeight::bold), TextAlign::center, { 7.5, 3, 201, 25 } },
        { "AUTO-REPAIR (X)", Font::system(14, FontWeight::semibold), TextAlign::left, { 2, 4, 220, 24 } },
        { "Short", Font::system(12), TextAlign::center, { 8, 6, 120, 8 } }, // clipped vertically
    };
    for (const auto& c : cases) {
        PixelCanvas fast(260, 50), slow(260, 50);
        slow.text.setFastPathEnabled(false);
        fast.canvas.drawText(c.text, c.rect, c.font, Color::white());
        slow.canvas.drawText(c.text, c.rect, c.font, Color::white());
        fast.canvas.drawText(c.text, Point { 5.5, 30.25 }, c.font, Color::rgb(1, 0.5, 0));
        slow.canvas.drawText(c.text, Point { 5.5, 30.25 }, c.font, Color::rgb(1, 0.5, 0));
        fast.image.flush();
        slow.image.flush();
        auto* a = cairo_image_surface_get_data(fast.image.surface());
        auto* b = cairo_image_surface_get_data(slow.image.surface());
        std::size_t bytes = static_cast<std::size_t>(fast.image.stride()) * 50;
        bool anyInk = false;
        for (std::size_t i = 0; i < bytes && !anyInk; ++i)
            anyInk = a[i] != 0;
        EXPECT_TRUE(anyInk) << c.text;
        EXPECT_EQ(std::memcmp(a, b, bytes), 0) << c.text;
        EXPECT_EQ(fast.canvas.measureText(c.text, c.font), slow.canvas.measureText(c.text, c.font)) << c.text;
    }
}

TEST(TextRenderer, NonAsciiTextIsShapedAndCached)
{
    PixelCanvas p(300, 40);
    const std::string line = "> SYSTEM_OK \u2014 RESUME \u2192 \u258C";
    p.canvas.drawText(line, Rect { 0, 0, 300, 40 }, Font::monospaced(12), Color::white());
    std::size_t layouts = p.text.cachedLayoutCount();
    EXPECT_GE(layouts, 1u);
    for (int i = 0; i < 10; ++i)
        p.canvas.drawText(line, Rect { 0, 0, 300, 40 }, Font::monospaced(12), Color::white());
    EXPECT_EQ(p.text.cachedLayoutCount(), layouts);
    // Unused layouts age out instead of piling up.
    for (int i = 0; i < 400; ++i)
        p.canvas.endFrame();
    EXPECT_EQ(p.text.cachedLayoutCount(), 0u);
}

namespace {
// What a cached layer holds on the wall: a fill and a grid of thin lines.
void backdrop(Canvas& c, double w, double h, double step, double lineWidth)
{
    c.setFillColor(Color::rgb(0.1, 0.2, 0.3));
    c.fillRect({ 0, 0, w, h });
    Path grid;
    for (double x = 0; x <= w; x += step) {
        grid.moveTo({ x, 0 });
        grid.lineTo({ x, h });
    }
    grid.setLineWidth(lineWidth);
    c.setStrokeColor(Color::rgb(0.4, 0.9, 1, 0.3));
    c.stroke(grid);
}
}

// A cached layer must give exactly the pixels of drawing directly, and be
// painted from the cache while its key holds.
TEST(CairoCanvas, CachedLayerMatchesDirectDrawing)
{
    auto content = [](Canvas& c) { backdrop(c, 120, 80, 24, 0.5); };
    PixelCanvas direct(120, 80, 1.5), layered(120, 80, 1.5);
    content(direct.canvas);
    for (int frame = 0; frame < 3; ++frame) {
        layered.canvas.beginFrame(80, 1.5);
        bool drawn = layered.canvas.beginCachedLayer(42, { 0, 0, 120, 80 });
        EXPECT_EQ(drawn, frame == 0);
        if (drawn) {
            content(layered.canvas);
            layered.canvas.endCachedLayer();
        }
        direct.image.flush();
        layered.image.flush();
        std::size_t bytes = static_cast<std::size_t>(direct.image.stride()) * 120;
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(direct.image.surface()),
                      cairo_image_surface_get_data(layered.image.surface()), bytes),
            0)
            << "frame " << frame;
    }
    // A new key redraws.
    layered.canvas.beginFrame(80, 1.5);
    EXPECT_TRUE(layered.canvas.beginCachedLayer(43, { 0, 0, 120, 80 }));
    layered.canvas.endCachedLayer();
}

// A screen-size layer is drawn straight onto the image the first time and
// kept from the second: the same pixels every frame, and the colours set
// before it still set after it.
TEST(CairoCanvas, TheFirstLargeLayerIsDrawnStraightOntoTheImage)
{
    const int w = 1200, h = 900; // 4.3 MB of pixels
    auto content = [](Canvas& c) { backdrop(c, 1200, 900, 37, 1); };
    PixelCanvas direct(w, h), layered(w, h);
    const std::size_t bytes = static_cast<std::size_t>(direct.image.stride()) * h;
    for (int frame = 0; frame < 4; ++frame) {
        const Rect square { 100.0 + 50 * frame, 100, 40, 40 };
        direct.canvas.beginFrame(h, 1);
        direct.canvas.save();
        content(direct.canvas);
        direct.canvas.restore();
        direct.canvas.setFillColor(Color::rgb(1, 0, 0));
        direct.canvas.fillRect(square);

        layered.canvas.beginFrame(h, 1);
        layered.canvas.setFillColor(Color::rgb(1, 0, 0));
        bool drawn = layered.canvas.beginCachedLayer(9, { 0, 0, 1200, 900 });
        EXPECT_EQ(drawn, frame < 2) << "frame " << frame;
        if (drawn) {
            content(layered.canvas);
            layered.canvas.endCachedLayer();
        }
        layered.canvas.fillRect(square);

        direct.image.flush();
        layered.image.flush();
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(direct.image.surface()),
                      cairo_image_surface_get_data(layered.image.surface()), bytes),
            0)
            << "frame " << frame;
    }
}

// A canvas moved onto a copy of its image goes on as if nothing happened:
// its cached layer still paints, and drawing lands in the copy only.
TEST(CairoCanvas, RetargetedOntoACopyKeepsItsLayerAndDrawsThere)
{
    PixelCanvas p(40, 20, 2);
    auto frame = [&](int n) {
        p.canvas.beginFrame(20, 2);
        bool drawn = p.canvas.beginCachedLayer(5, { 0, 0, 40, 20 });
        if (drawn) {
            p.canvas.setFillColor(Color::rgb(0, 0, 1));
            p.canvas.fillRect({ 0, 0, 40, 20 });
            p.canvas.endCachedLayer();
        }
        p.canvas.setFillColor(Color::rgb(1, 0, 0));
        p.canvas.fillRect({ 10.0 * n, 0, 10, 10 });
        return drawn;
    };
    EXPECT_TRUE(frame(0));
    p.image.flush();
    ImageSurface copy(80, 40, true);
    ASSERT_TRUE(copy.ok());
    ASSERT_EQ(copy.stride(), p.image.stride());
    std::memcpy(cairo_image_surface_get_data(copy.surface()), cairo_image_surface_get_data(p.image.surface()),
        static_cast<std::size_t>(copy.stride()) * 40);
    cairo_surface_mark_dirty(copy.surface());

    p.canvas.retarget(copy.surface());
    EXPECT_FALSE(frame(1)) << "the layer was drawn again";
    copy.flush();
    EXPECT_EQ(copy.pixel(5, 35) & 0xFFFFFFu, 0x0000FFu) << "the layer painted over the first frame's square";
    EXPECT_EQ(copy.pixel(25, 35) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(p.at(5, 35), 0xFF0000u) << "the old image changed";
    EXPECT_EQ(p.at(25, 35), 0x0000FFu);
}

// Many-segment thin strokes take the distance-coverage route; they must land
// where Cairo's exact stroker puts them, with about the same ink.
TEST(CairoCanvas, ThinTracesMatchTheExactStroker)
{
    Path trace;
    for (int i = 0; i < 60; ++i) {
        gfx::Point p { 5 + i * 3.2, 40 + 25 * std::sin(i * 0.31) };
        if (i == 0)
            trace.moveTo(p);
        else
            trace.lineTo(p);
    }
    for (double width : { 0.5, 1.0, 1.6, 3.0 }) {
        trace.setLineWidth(width);
        PixelCanvas fast(200, 80), exact(200, 80);
        fast.canvas.setStrokeColor(Color::white());
        fast.canvas.stroke(trace);
        Path curved = trace; // one curve element sends it through Cairo's stroker
        curved.curveTo({ 200, 40 }, { 197, 40 }, { 199, 40 });
        exact.canvas.save();
        exact.canvas.clipToRect({ 0, 0, 194, 80 });
        exact.canvas.setStrokeColor(Color::white());
        exact.canvas.stroke(curved);
        exact.canvas.restore();
        double inkFast = 0, inkExact = 0;
        int worst = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 190; ++x) { // short of where the curve leaves the trace
                int a = testing_support::green(fast.at(x, y)), b = testing_support::green(exact.at(x, y));
                inkFast += a;
                inkExact += b;
                worst = std::max(worst, std::abs(a - b));
            }
        EXPECT_NEAR(inkFast / inkExact, 1.0, 0.15) << width;
        EXPECT_LT(worst, 140) << width; // edges differ in shade, never in place
    }
}

// A picture goes back only where it was kept from, whatever the transform
// at either time, and only while nothing newer was kept in its slot.
TEST(CairoCanvas, PicturesGoBackOnlyWhereTheyWereKept)
{
    PixelCanvas p(20, 10, 2);
    p.canvas.setFillColor(Color::rgb(0, 0, 1));
    p.canvas.fillRect({ 5, 2, 10, 6 });
    p.canvas.translate(3, 1); // pictures speak the frame's points
    ASSERT_TRUE(p.canvas.keepPicture(1, { 5, 2, 10, 6 }));
    p.canvas.translate(-3, -1);
    p.canvas.setFillColor(Color::rgb(1, 0, 0));
    p.canvas.fillRect({ 0, 0, 20, 10 });

    EXPECT_FALSE(p.canvas.putPictureBack(0, { 5, 2, 10, 6 })) << "never kept";
    EXPECT_FALSE(p.canvas.putPictureBack(1, { 5, 2, 10, 7 })) << "another rect";
    EXPECT_FALSE(p.canvas.putPictureBack(1, { 15, 2, 10, 6 })) << "partly off the image";
    EXPECT_EQ(p.at(10, 4), 0xFF0000u);
    ASSERT_TRUE(p.canvas.putPictureBack(1, { 5, 2, 10, 6 }));
    EXPECT_EQ(p.at(10, 4), 0x0000FFu); // pixel (10, 4) is point (5, 8): top-left of the rect
    EXPECT_EQ(p.at(29, 15), 0x0000FFu);
    EXPECT_EQ(p.at(9, 4), 0xFF0000u); // just outside stays as drawn
    EXPECT_EQ(p.at(30, 15), 0xFF0000u);

    // A picture taken while a cached layer is open would hold the layer's
    // half-drawn pixels, not the image's.
    p.canvas.beginFrame(10, 2);
    ASSERT_TRUE(p.canvas.beginCachedLayer(7, { 0, 0, 20, 10 }));
    EXPECT_FALSE(p.canvas.keepPicture(2, { 0, 0, 20, 10 }));
    p.canvas.endCachedLayer();
}

// Part of a picture goes back, or is kept anew, only inside the rect it was
// kept of, and only while the slot holds that rect's picture.
TEST(CairoCanvas, PicturePartsStayInsideTheirPicture)
{
    PixelCanvas p(20, 10, 2);
    const Rect kept { 5, 2, 10, 6 }, part { 7, 4, 3, 2 };
    p.canvas.setFillColor(Color::rgb(0, 0, 1));
    p.canvas.fillRect({ 0, 0, 20, 10 });
    ASSERT_TRUE(p.canvas.keepPicture(1, kept));
    p.canvas.setFillColor(Color::rgb(1, 0, 0));
    p.canvas.fillRect({ 0, 0, 20, 10 });

    EXPECT_FALSE(p.canvas.putPicturePartBack(1, kept, { 4, 4, 3, 2 })) << "reaches past the picture";
    EXPECT_FALSE(p.canvas.putPicturePartBack(1, { 5, 2, 10, 7 }, part)) << "kept of another rect";
    EXPECT_FALSE(p.canvas.putPicturePartBack(0, kept, part)) << "never kept";
    EXPECT_FALSE(p.canvas.putPicturePartBack(1, kept, {})) << "no part";
    EXPECT_EQ(p.at(14, 8), 0xFF0000u);
    ASSERT_TRUE(p.canvas.putPicturePartBack(1, kept, part));
    EXPECT_EQ(p.at(14, 8), 0x0000FFu); // point (7, 6): the part's top-left
    EXPECT_EQ(p.at(19, 11), 0x0000FFu);
    EXPECT_EQ(p.at(13, 8), 0xFF0000u); // the rest of the picture stays as drawn
    EXPECT_EQ(p.at(20, 11), 0xFF0000u);
    EXPECT_EQ(p.at(14, 12), 0xFF0000u);

    // The red part goes into the picture; the rest of it stays blue.
    p.canvas.fillRect({ 0, 0, 20, 10 });
    ASSERT_TRUE(p.canvas.keepPicturePart(1, kept, part));
    p.canvas.setFillColor(Color::rgb(0, 1, 0));
    p.canvas.fillRect({ 0, 0, 20, 10 });
    ASSERT_TRUE(p.canvas.putPictureBack(1, kept));
    EXPECT_EQ(p.at(14, 8), 0xFF0000u);
    EXPECT_EQ(p.at(19, 11), 0xFF0000u);
    EXPECT_EQ(p.at(13, 8), 0x0000FFu);
    EXPECT_EQ(p.at(20, 11), 0x0000FFu);
    EXPECT_EQ(p.at(9, 3), 0x00FF00u); // outside the picture

    // A part that cannot go in leaves the slot empty rather than half new.
    EXPECT_FALSE(p.canvas.keepPicturePart(1, kept, { 4, 4, 3, 2 }));
    EXPECT_FALSE(p.canvas.putPictureBack(1, kept));
    EXPECT_FALSE(p.canvas.keepPicturePart(1, kept, part));
}

// Kept pictures never hold more than the budget, the whole image unless
// told: one that would go past it is refused and its slot emptied, and a
// slot dropped makes room again.
TEST(CairoCanvas, PicturesStayWithinTheirBudget)
{
    PixelCanvas p(20, 10, 2); // 40x20 pixels
    const Rect whole { 0, 0, 20, 10 }, half { 0, 0, 10, 10 }, quarter { 0, 0, 10, 5 }, tenth { 10, 0, 2, 10 };
    EXPECT_EQ(p.canvas.pictureSize(quarter), 20u * 10 * 4);
    EXPECT_EQ(p.canvas.pictureBudget(), p.canvas.pictureSize(whole));
    p.canvas.setPictureBudget(p.canvas.pictureSize(half));
    EXPECT_FALSE(p.canvas.keepPicture(0, whole));
    ASSERT_TRUE(p.canvas.keepPicture(0, half));
    EXPECT_FALSE(p.canvas.keepPicture(1, tenth)) << "the budget is spent";
    EXPECT_EQ(p.canvas.pictureBytes(), p.canvas.pictureBudget());

    // Smaller now: the storage the bigger one took may stay, but not at the
    // cost of a picture the budget has room for.
    ASSERT_TRUE(p.canvas.keepPicture(0, quarter));
    ASSERT_TRUE(p.canvas.keepPicture(1, tenth));
    EXPECT_EQ(p.canvas.pictureBytes(), p.canvas.pictureSize(quarter) + p.canvas.pictureSize(tenth));
    EXPECT_TRUE(p.canvas.putPictureBack(0, quarter));

    EXPECT_FALSE(p.canvas.keepPicture(0, half)) << "the budget is spent";
    EXPECT_FALSE(p.canvas.putPictureBack(0, quarter)) << "a refused slot holds nothing";
    EXPECT_EQ(p.canvas.pictureBytes(), p.canvas.pictureSize(tenth));
    p.canvas.dropPicture(1);
    EXPECT_EQ(p.canvas.pictureBytes(), 0u);
    EXPECT_FALSE(p.canvas.putPictureBack(1, tenth));
    EXPECT_TRUE(p.canvas.keepPicture(0, half));
}

// Outlines along the edges of a large box are stroked band by band; the
// pixels must be those of Cairo's one stroke, over a busy background, at
// every scale the wall uses.
TEST(CairoCanvas, FrameOutlinesMatchOneStroke)
{
    struct Shape {
        const char* name;
        Path path;
        bool banded; // at every scale here
    };
    auto with = [](Path p, double width, LineJoin join = LineJoin::miter) {
        p.setLineWidth(width);
        p.setLineJoin(join);
        return p;
    };
    Path openFrame; // three sides of a box
    openFrame.moveTo({ 12.4, 150 });
    openFrame.lineTo({ 12.4, 14.7 });
    openFrame.lineTo({ 230.6, 14.7 });
    openFrame.lineTo({ 230.6, 150 });
    const Shape shapes[] = {
        { "alert border", with(Path::rect(Rect { 0, 0, 240, 160 }.inset(2, 2)), 3), true },
        { "rounded frame", with(Path::roundedRect({ 10.33, 8.4, 213.3, 140.6 }, 10, 10), 1), true },
        { "focused frame", with(Path::roundedRect({ 10.33, 8.4, 213.3, 140.6 }, 10, 10), 2), true },
        { "square corners", with(Path::roundedRect({ 7.5, 5.25, 220.1, 147.7 }, 2, 2), 1, LineJoin::round), true },
        { "open frame", with(openFrame, 1.5, LineJoin::bevel), true },
        { "circle", with(Path::oval({ 40, 10, 140, 140 }), 1), false },
    };
    for (double scale : { 1.0, 1.5, 2.0 }) {
        for (const auto& s : shapes) {
            PixelCanvas banded(240, 160, scale), plain(240, 160, scale);
            for (auto* p : { &banded, &plain }) {
                p->canvas.setFillColor(Color::rgb(0.1, 0.3, 0.2));
                p->canvas.fillRect({ 0, 0, 240, 160 });
                for (double x = 0.3; x < 240; x += 7)
                    p->canvas.fillRect({ x, 0, 2.2, 160 });
            }
            FrameStroke::Clips clips;
            EXPECT_EQ(FrameStroke::plan(banded.canvas.context(), s.path, false, clips), s.banded)
                << s.name << " at scale " << scale;
            const Color ink = Color::rgb(1, 0.2, 0.2, 0.55);
            banded.canvas.setStrokeColor(ink);
            banded.canvas.stroke(s.path);
            cairo_t* cr = plain.canvas.context();
            CairoCanvas::appendPath(cr, s.path);
            cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
            cairo_set_line_width(cr, s.path.lineWidth());
            cairo_set_line_join(cr,
                s.path.lineJoin() == LineJoin::miter       ? CAIRO_LINE_JOIN_MITER
                    : s.path.lineJoin() == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
                                                           : CAIRO_LINE_JOIN_BEVEL);
            cairo_stroke(cr);
            banded.image.flush();
            plain.image.flush();
            // A shape that is not banded (the circle) takes the distance
            // coverage instead, which matches Cairo's ink but not its bytes.
            if (!s.banded)
                continue;
            std::size_t bytes = static_cast<std::size_t>(plain.image.stride()) * plain.image.height();
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(banded.image.surface()),
                          cairo_image_surface_get_data(plain.image.surface()), bytes),
                0)
                << s.name << " at scale " << scale;
        }
    }
}

// The fill and stroke routes take a clip that is one box off the pixel grid
// as none where it holds a shape whole. The canvas follows that box through
// transforms, nested clips and saved states; wherever it is wrong, ink would
// leak past the clip or a cut shape would lose its cut.
TEST(CairoCanvas, ShapesUnderOffGridClipsInkInsideThemAlone)
{
    struct Case {
        const char* name;
        std::function<void(Canvas&)> clip;
        Rect inside; // in the canvas's points: the clip as the last transform left it
    };
    const Case cases[] = {
        { "box",
            [](Canvas& c) {
                c.clipToRect({ 10.3, 8.6, 40.5, 30.2 });
            },
            { 10.3, 8.6, 40.5, 30.2 } },
        { "moved and scaled",
            [](Canvas& c) {
                c.translate(3.3, 2.1);
                c.scale(1.5, 1.5);
                c.clipToRect({ 5.1, 4.3, 30.2, 20.6 });
                c.scale(1 / 1.5, 1 / 1.5);
                c.translate(-3.3, -2.1);
            },
            { 3.3 + 1.5 * 5.1, 2.1 + 1.5 * 4.3, 1.5 * 30.2, 1.5 * 20.6 } },
        { "two boxes meeting",
            [](Canvas& c) {
                c.clipToRect({ 4.4, 8.6, 40.5, 30.2 });
                c.clipToRect({ 12.7, 2.2, 50.1, 28.3 });
            },
            { 12.7, 8.6, 32.2, 21.9 } },
        { "a box kept past a restore",
            [](Canvas& c) {
                c.clipToRect({ 10.3, 8.6, 40.5, 30.2 });
                c.save();
                c.clipToRect({ 30.1, 20.2, 5.5, 5.5 });
                c.restore();
            },
            { 10.3, 8.6, 40.5, 30.2 } },
    };
    Path line;
    line.moveTo({ 2.2, 3.1 });
    line.lineTo({ 60.3, 41.7 });
    line.setLineWidth(1.5);
    // Inside, across an edge, past a corner, and inside only the second of
    // two boxes that meet.
    const Path shapes[] = { Path::oval({ 20.3, 12.1, 12, 12 }), Path::oval({ 5.2, 30.4, 14, 14 }),
        Path::roundedRect({ 40.5, 20.3, 20.2, 10.7 }, 2, 2), Path::oval({ 48.2, 14.3, 8, 8 }), line };
    const Color ink = Color::rgb(0.3, 0.9, 1, 0.55);
    for (double scale : { 1.0, 1.5 })
        for (const auto& c : cases) {
            PixelCanvas clipped(64, 48, scale), bare(64, 48, scale);
            c.clip(clipped.canvas);
            for (auto* p : { &clipped, &bare })
                for (const Path& s : shapes) {
                    p->canvas.setFillColor(ink);
                    p->canvas.setStrokeColor(ink);
                    if (&s == &shapes[std::size(shapes) - 1])
                        p->canvas.stroke(s);
                    else
                        p->canvas.fill(s);
                }
            clipped.image.flush();
            bare.image.flush();
            // Image rows run top-down; whole pixels inside the clip take the
            // shapes' ink as if unclipped, those wholly outside none.
            const double h = 48;
            const Rect& in = c.inside;
            int wrongInside = 0, leaked = 0;
            for (int y = 0; y < static_cast<int>(48 * scale); ++y)
                for (int x = 0; x < static_cast<int>(64 * scale); ++x) {
                    const double px0 = x / scale, px1 = (x + 1) / scale;
                    const double py0 = h - (y + 1) / scale, py1 = h - y / scale;
                    const bool whole = px0 >= in.minX() && px1 <= in.maxX() && py0 >= in.minY() && py1 <= in.maxY();
                    const bool outside = px1 <= in.minX() || px0 >= in.maxX() || py1 <= in.minY() || py0 >= in.maxY();
                    wrongInside += whole && clipped.image.pixel(x, y) != bare.image.pixel(x, y);
                    leaked += outside && (clipped.image.pixel(x, y) & 0xFFFFFFu) != 0;
                }
            EXPECT_EQ(wrongInside, 0) << c.name << " at scale " << scale;
            EXPECT_EQ(leaked, 0) << c.name << " at scale " << scale;
        }
}
