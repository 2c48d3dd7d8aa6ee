#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace gfx;

namespace {

constexpr int imageWidth = 360, imageHeight = 150;

// How a panel that zooms sets up its text: the canvas's y-up points at
// `pixelsPerPoint`, then a zoom about a centre, moved by a fraction of a
// pixel.
struct Zoom {
    double zoom = 1;
    double pixelsPerPoint = 1;
    double shiftX = 0, shiftY = 0; // points
    double rotate = 0; // radians
    double stretchY = 1; // the vertical scale over the horizontal one
    double mirror = 1; // -1 flips x
    double deviceOffset = 0; // pixels, on the target surface
    bool inGroup = false; // drawn into a group clipped off the image's corner
    bool recorded = false; // drawn into a recording, replayed larger
};

cairo_matrix_t transformOf(const Zoom& z)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, z.pixelsPerPoint, 0, 0, -z.pixelsPerPoint, 0, imageHeight);
    cairo_matrix_translate(&m, 60 + z.shiftX, 40 + z.shiftY);
    cairo_matrix_rotate(&m, z.rotate);
    cairo_matrix_scale(&m, z.zoom * z.mirror, z.zoom * z.stretchY);
    cairo_matrix_translate(&m, -60, -40);
    return m;
}

// Labels like the circuit board's, in every family at a board size and a
// preview size, drawn at a point and centred in a rect.
const Font labelFonts[] = {
    Font::system(12, FontWeight::semibold),
    Font::monospaced(12, FontWeight::bold),
    Font::system(8, FontWeight::semibold),
    Font::monospaced(8.5, FontWeight::bold),
    Font::monospacedDigit(10),
};

std::vector<unsigned char> render(TextRenderer& text, const Zoom& z)
{
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, imageWidth, imageHeight));
    cairo_surface_set_device_offset(surface.get(), z.deviceOffset, z.deviceOffset);
    CairoSurfacePtr recording(
        z.recorded ? cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr) : nullptr);
    CairoPtr cr(cairo_create(z.recorded ? recording.get() : surface.get()));
    cairo_set_source_rgb(cr.get(), 0.05, 0.1, 0.05);
    cairo_paint(cr.get());
    if (z.inGroup) {
        cairo_rectangle(cr.get(), 7, 5, imageWidth - 20, imageHeight - 10);
        cairo_clip(cr.get());
        cairo_push_group(cr.get());
    }
    cairo_matrix_t m = transformOf(z);
    cairo_set_matrix(cr.get(), &m);
    double y = 58;
    for (const Font& font : labelFonts) {
        text.drawAt(cr.get(), "U7 74HC595 {R12}", Point { 44, y }, font, Color::rgb(0.9, 0.95, 1));
        text.drawIn(
            cr.get(), "Q3 4k7", Rect { 20, y - 40, 30, 14 }, font, Color::rgb(1, 0.6, 0.1, 0.8), TextAlign::center);
        y -= 5.5;
    }
    if (z.inGroup) {
        cairo_pop_group_to_source(cr.get());
        cairo_paint(cr.get());
    }
    if (z.recorded) {
        CairoPtr replay(cairo_create(surface.get()));
        cairo_scale(replay.get(), 1.25, 1.25);
        cairo_set_source_surface(replay.get(), recording.get(), 0, 0);
        cairo_paint(replay.get());
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    return { data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get())) * imageHeight };
}

// The glyph table's text next to the same text through Pango's layouts,
// which know nothing of zooms.
struct Renderers {
    TextRenderer fast;
    TextRenderer pango;
    Renderers() { pango.setFastPathEnabled(false); }
};

struct ZoomCase {
    const char* name;
    Zoom zoom;
    bool reusesSizes; // drawn through fonts kept by their pixel size
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class TextRendererZoom : public testing::TestWithParam<ZoomCase> { };

} // namespace

// Whichever way the text goes, the pixels are Pango's own, byte for byte;
// only a plain uniform zoom on a plain surface takes the fonts kept by
// pixel size.
TEST_P(TextRendererZoom, DrawsWhatPangoDraws)
{
    const ZoomCase& c = GetParam();
    Renderers r;
    EXPECT_EQ(render(r.fast, c.zoom), render(r.pango, c.zoom));
    EXPECT_EQ(r.fast.cachedZoomFontCount() > 0, c.reusesSizes);
}

INSTANTIATE_TEST_SUITE_P(Transforms, TextRendererZoom,
    testing::Values(ZoomCase { "noZoom", { .zoom = 1 }, false },
        ZoomCase { "noZoomTwoPixelsAPoint", { .zoom = 1, .pixelsPerPoint = 2 }, true },
        ZoomCase { "halfPixelShift", { .zoom = 1, .shiftX = 0.5, .shiftY = 0.5 }, false },
        ZoomCase { "zoomOut", { .zoom = 0.6 }, true }, ZoomCase { "oneAndAQuarter", { .zoom = 1.25 }, true },
        ZoomCase { "two", { .zoom = 2, .shiftX = 0.37, .shiftY = 0.81 }, true },
        ZoomCase { "third", { .zoom = 1.0 / 3 * 7, .shiftX = -0.5, .shiftY = 0.25 }, true },
        ZoomCase { "threeAtTwoPixels", { .zoom = 3, .pixelsPerPoint = 2, .shiftX = 0.125 }, true },
        // Glyphs smaller than a pixel are sized by what remains of the
        // transform, which only the transform itself gives.
        ZoomCase { "belowAPixel", { .zoom = 0.07 }, false },
        ZoomCase { "rotated", { .zoom = 1.5, .rotate = 0.2 }, false },
        ZoomCase { "quarterTurn", { .zoom = 1.5, .rotate = M_PI / 2 }, false },
        ZoomCase { "mirrored", { .zoom = 1.5, .mirror = -1 }, false },
        ZoomCase { "stretched", { .zoom = 1.5, .stretchY = 1.2 }, false },
        // FreeType sees only the 26.6 sizes: the smaller fonts' round alike
        // across the axes, the larger ones' do not.
        ZoomCase { "stretchedWithinASixtyFourth", { .zoom = 1.5, .stretchY = 1.0005 }, true },
        ZoomCase { "deviceOffset", { .zoom = 1.5, .deviceOffset = 3 }, false },
        ZoomCase { "subPixelDeviceOffset", { .zoom = 1.5, .deviceOffset = 0.5 }, false },
        ZoomCase { "inGroup", { .zoom = 1.5, .shiftX = 0.3, .inGroup = true }, false },
        ZoomCase { "recorded", { .zoom = 1.5, .recorded = true }, false }),
    [](const testing::TestParamInfo<ZoomCase>& p) { return std::string(p.param.name); });

// A story's zoom eases through hundreds of values; each one, at any
// fraction of a pixel, draws what Pango draws, while the kept fonts stay
// few.
TEST(TextRendererZoomSweep, EveryEasedZoomDrawsWhatPangoDraws)
{
    Renderers r;
    glimmer::RandomSource random(20261217);
    for (int i = 0; i < 300; ++i) {
        Zoom z { .zoom = random.uniform(1, 3),
            .pixelsPerPoint = i % 4 == 3 ? 2.0 : 1.0,
            .shiftX = random.uniform(-1, 1),
            .shiftY = random.uniform(-1, 1) };
        ASSERT_EQ(render(r.fast, z), render(r.pango, z)) << "zoom " << z.zoom << " at " << z.pixelsPerPoint;
        r.fast.endFrame();
        r.pango.endFrame();
    }
    EXPECT_GT(r.fast.cachedZoomFontCount(), 0u);
    EXPECT_LE(r.fast.cachedZoomFontCount(), 6u * std::size(labelFonts));
}

// Frames at nearby zooms share a pixel size and so its font; a zoom that
// has settled lets go of the sizes it passed through.
TEST(TextRendererZoomSweep, NearbyZoomsShareFontsAndPassedSizesGo)
{
    Renderers r;
    render(r.fast, { .zoom = 2 });
    const std::size_t one = r.fast.cachedZoomFontCount();
    render(r.fast, { .zoom = 2.0001, .shiftX = 0.3 });
    EXPECT_EQ(r.fast.cachedZoomFontCount(), one);
    for (double z = 2.1; z < 2.6; z += 0.1)
        render(r.fast, { .zoom = z });
    EXPECT_GT(r.fast.cachedZoomFontCount(), one);
    for (int frame = 0; frame < 400; ++frame) {
        render(r.fast, { .zoom = 2.75 });
        r.fast.endFrame();
    }
    EXPECT_EQ(r.fast.cachedZoomFontCount(), one);
}
