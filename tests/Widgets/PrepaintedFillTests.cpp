/*
 * Renders each theme with a range of panel kinds twice, once with the widget painting its own fill
 * and once over a fill painted beforehand, and requires the two images to match byte for byte.
 * Both passes share seed, time step and background, so where the fill comes from is the one
 * difference between them.
 */
#include "Common/RandomSource.hpp"
#include "Common/WidgetKindTraits.hpp"
#include "Support/Pixels.hpp"
#include "Widgets/DrawUtil.hpp"
#include "Widgets/WidgetFactory.hpp"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>

using namespace glimmer;
using testing_support::PixelCanvas;

// The engine paints panel fills into its cached background; a panel drawn
// over its prepainted fill must look exactly as one that fills itself.
TEST(PrepaintedFill, SamePixelsAsAPanelFillingItself)
{
    // Fractional edges cover pixels partly, so a fill painted twice or at a slightly different
    // place would show there.
    const gfx::Rect frame { 10.5, 7.25, 300.5, 180.75 };
    for (auto theme : allThemeKinds) {
        for (auto kind : { WidgetKind::terminal, WidgetKind::radar, WidgetKind::statusGrid, WidgetKind::gauge,
                 WidgetKind::arrays, WidgetKind::scanMap, WidgetKind::wireframe3D, WidgetKind::hexRing,
                 WidgetKind::dataStream, WidgetKind::progressLadder, WidgetKind::ledGrid }) {
            ThemePalette palette = ThemePalette::palette(theme);
            auto render = [&](bool prepainted) {
                auto image = std::make_unique<PixelCanvas>(320, 200);
                RandomSource random(3);
                auto widget = WidgetFactory::make(kind, random);
                RenderContext c { .time = 1,
                    .theme = palette,
                    .showPanelChrome = true,
                    .terminalChrome = TerminalChromeStyle::thinBorder,
                    .panelFillPrepainted = prepainted };
                widget->update(0.1, c);
                image->canvas.setFillColor(palette.background);
                image->canvas.fillRect({ 0, 0, 320, 200 });
                if (prepainted) {
                    // A terminal's fill depends on its chrome style, while the other kinds fill
                    // the rectangle chromeRect gives for them, so the fill has to be chosen by
                    // kind.
                    if (kind == WidgetKind::terminal)
                        DrawUtil::drawTerminalFill(image->canvas, frame, c.terminalChrome, palette);
                    else
                        DrawUtil::drawPanelFill(image->canvas, chromeRect(kind, frame), palette);
                }
                widget->draw(image->canvas, frame, c);
                // Cairo needs a flush before the pixel data is read directly.
                image->image.flush();
                return image;
            };
            auto a = render(false), b = render(true);
            // Stride is the byte length of one row, padding included; 200 rows make the image.
            std::size_t bytes = static_cast<std::size_t>(a->image.stride()) * 200;
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a->image.surface()),
                          cairo_image_surface_get_data(b->image.surface()), bytes),
                0)
                << toString(theme) << " " << toString(kind);
        }
    }
}
