#include "Gfx/Cairo/ImageCanvas.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <optional>

using namespace gfx;

// Each copy of a glyph run inks inside the box the canvas measured for its
// text, wherever it stands between pixels: the bound that lets a grid of
// labelled cells repaint one cell at a time. A loose bound would drag the
// neighbouring cells in; a short one would leave stale pixels.
TEST(TextInk, EveryCopyInksInsideTheMeasuredBox)
{
    struct Case {
        const char* text;
        Font font;
        double scale;
    };
    const Case cases[] = {
        { "0", Font::system(10), 1 },
        { "1", Font::system(8, FontWeight::semibold), 1 },
        { "W", Font::monospaced(13), 1 },
        { "g", Font::system(12), 2 },
        { "10", Font::monospaced(9), 2 },
        { "Qj", Font::system(7.3), 1 },
    };
    for (const Case& c : cases) {
        ImageCanvas canvas(48, 48, c.scale);
        ASSERT_TRUE(canvas.ok());
        canvas.beginFrame();
        const std::optional<Rect> box = canvas.canvas.textInkBox(c.text, c.font);
        ASSERT_TRUE(box) << c.text;
        // Tighter than the em-based bound a recording falls back on.
        EXPECT_LT(box->height, 2 * c.font.size) << c.text;
        EXPECT_LT(box->width, canvas.canvas.measureText(c.text, c.font).width + c.font.size) << c.text;
        for (int k = 0; k < 24; ++k) {
            canvas.beginFrame();
            unsigned char* data = cairo_image_surface_get_data(canvas.image.surface());
            const int stride = canvas.image.stride(), w = canvas.image.width(), h = canvas.image.height();
            std::fill(data, data + static_cast<std::size_t>(stride) * h, 0);
            cairo_surface_mark_dirty(canvas.image.surface());
            const Point at { 12.13 + 0.37 * k, 15.29 + 0.23 * k };
            canvas.canvas.drawTextAtPoints(c.text, std::span(&at, 1), c.font, Color::white());
            canvas.canvas.drawText(c.text, at, c.font, Color::white());
            canvas.endFrame();
            const Rect ink { at.x + box->x, at.y + box->y, box->width, box->height };
            int inked = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if ((canvas.image.pixel(x, y) & 0xFFFFFFu) == 0) // white on black
                        continue;
                    ++inked;
                    // The pixel's centre, in y-up points.
                    const Point p { (x + 0.5) / c.scale, canvas.heightPoints - (y + 0.5) / c.scale };
                    ASSERT_TRUE(ink.contains(p))
                        << c.text << " at " << at.x << "," << at.y << ": pixel " << x << "," << y;
                }
            EXPECT_GT(inked, 4) << c.text;
        }
    }
}
