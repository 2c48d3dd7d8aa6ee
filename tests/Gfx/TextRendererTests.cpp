#include "Support/Pixels.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gfx;
using testing_support::PixelCanvas;

namespace {

std::vector<unsigned char> pixels(PixelCanvas& p)
{
    p.image.flush();
    const unsigned char* data = cairo_image_surface_get_data(p.image.surface());
    return { data, data + static_cast<std::size_t>(p.image.stride()) * static_cast<std::size_t>(p.image.height()) };
}

// One label on the glyph table, one through Pango's layouts.
void drawLabels(PixelCanvas& p)
{
    p.beginFrame();
    p.canvas.setFillColor(Color::black());
    p.canvas.fillRect({ 0, 0, 220, 40 });
    p.canvas.drawText("PRESSURE 42.5%", Point { 4, 24 }, Font::system(13, FontWeight::semibold), Color::white());
    p.canvas.drawText("> RESUME \u2192 OK", Rect { 4, 0, 200, 20 }, Font::monospaced(12), Color::rgb(1, 0.5, 0));
}

} // namespace

// Every layout and every fitted label brings new sizes; over hours of
// re-layouts the fonts must not pile up, yet the ones on screen stay.
TEST(TextRenderer, FontsOfSizesGoneFromTheScreenAreDropped)
{
    PixelCanvas p(220, 40);
    drawLabels(p);
    const std::vector<unsigned char> before = pixels(p);

    // Hundreds of passing sizes, a frame each, and one size kept on screen.
    const Font steady = Font::monospacedDigit(11);
    for (int frame = 0; frame < 3000; ++frame) {
        if (frame < 400)
            p.canvas.measureText("LOAD PROFILE", Font::system(8 + frame * 0.125));
        p.canvas.drawText("07", Point { 2, 2 }, steady, Color::white());
        p.canvas.endFrame();
    }
    EXPECT_LE(p.text.cachedFontCount(), 2u);

    // Fonts made again after all that draw exactly as the first ones did.
    drawLabels(p);
    EXPECT_EQ(pixels(p), before);
}
