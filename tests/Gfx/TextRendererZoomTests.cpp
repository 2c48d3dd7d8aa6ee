#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Support/Pixels.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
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
    bool scaleKnown = true; // the renderer is told `pixelsPerPoint`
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

// All the label fonts' lines, overlapping, or only font `only`'s.
std::vector<unsigned char> render(TextRenderer& text, const Zoom& z, int only = -1)
{
    // As a canvas of `pixelsPerPoint` asks, knowing nothing of the clip.
    const TextTarget target { z.scaleKnown ? z.pixelsPerPoint : 0, true, nullptr };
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
        if (only >= 0 && &font != &labelFonts[only]) {
            y -= 5.5;
            continue;
        }
        text.drawAt(cr.get(), "U7 74HC595 {R12}", Point { 44, y }, font, Color::rgb(0.9, 0.95, 1), target);
        text.drawIn(cr.get(), "Q3 4k7", Rect { 20, y - 40, 30, 14 }, font, Color::rgb(1, 0.6, 0.1, 0.8),
            TextAlign::center, target);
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

// How much green a rendering adds to the background, and where the middle
// of it lies, in pixels.
struct Ink {
    double total = 0, x = 0, y = 0;
};

Ink inkOf(const std::vector<unsigned char>& pixels)
{
    Ink ink;
    const std::size_t stride = pixels.size() / imageHeight;
    const int background = pixels[1]; // the painted corner's green
    for (int y = 0; y < imageHeight; ++y)
        for (int x = 0; x < imageWidth; ++x) {
            const double g = std::max(0, pixels[y * stride + x * 4 + 1] - background);
            ink.total += g;
            ink.x += g * x;
            ink.y += g * y;
        }
    if (ink.total > 0)
        ink.x /= ink.total, ink.y /= ink.total;
    return ink;
}

// Outlines filled unhinted against Pango's hinted bitmaps, one font at a
// time. Hinting moves a glyph's edges at each size, Inter's by up to a
// third of a pixel and DejaVu Sans Mono's, whose own instructions move
// stems sideways too, by up to a pixel: the ink agrees within that, and a
// glyph set off its pixel, or scaled wrong, misses by more.
void expectNearPango(TextRenderer& outlined, TextRenderer& pango, const Zoom& z)
{
    for (std::size_t font = 0; font < std::size(labelFonts); ++font) {
        SCOPED_TRACE(testing::Message() << "font " << font);
        const Ink a = inkOf(render(outlined, z, static_cast<int>(font)));
        const Ink b = inkOf(render(pango, z, static_cast<int>(font)));
        if (b.total == 0) {
            // The line lies off the image.
            EXPECT_EQ(a.total, 0);
            continue;
        }
        const bool mono = labelFonts[font].family == FontFamily::monospaced;
        EXPECT_NEAR(a.total / b.total, 1, mono ? 0.1 : 0.03);
        EXPECT_NEAR(a.x, b.x, mono ? 1.0 : 0.4);
        EXPECT_NEAR(a.y, b.y, mono ? 0.8 : 0.4);
    }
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
    bool outlined; // filled from the glyphs' outlines
    bool scaledFonts = false; // else shown through fonts kept by pixel size
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class TextRendererZoom : public testing::TestWithParam<ZoomCase> { };

} // namespace

// Only a plain uniform zoom past the canvas's own scale, on a plain
// surface, fills outlines, close to what Pango draws; all other text is
// Pango's own, byte for byte, a plain scale through fonts kept by their
// pixel size.
TEST_P(TextRendererZoom, DrawsWhatPangoDraws)
{
    const ZoomCase& c = GetParam();
    Renderers r;
    if (c.outlined)
        expectNearPango(r.fast, r.pango, c.zoom);
    else
        EXPECT_EQ(render(r.fast, c.zoom), render(r.pango, c.zoom));
    EXPECT_EQ(r.fast.cachedZoomOutlineCount() > 0, c.outlined);
    EXPECT_EQ(r.fast.cachedScaledFontCount() > 0, c.scaledFonts);
}

INSTANTIATE_TEST_SUITE_P(Transforms, TextRendererZoom,
    testing::Values(ZoomCase { "noZoom", { .zoom = 1 }, false },
        ZoomCase { "noZoomTwoPixelsAPoint", { .zoom = 1, .pixelsPerPoint = 2 }, false, true },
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
        ZoomCase { "stretchedWithinASixtyFourth", { .zoom = 1.5, .stretchY = 1.0005 }, false, true },
        // A canvas that does not tell its scale has no zoom told apart.
        ZoomCase { "zoomOfAnUntoldScale", { .zoom = 2, .shiftX = 0.37, .scaleKnown = false }, false, true },
        ZoomCase { "deviceOffset", { .zoom = 1.5, .deviceOffset = 3 }, false },
        ZoomCase { "subPixelDeviceOffset", { .zoom = 1.5, .deviceOffset = 0.5 }, false },
        ZoomCase { "inGroup", { .zoom = 1.5, .shiftX = 0.3, .inGroup = true }, false },
        ZoomCase { "recorded", { .zoom = 1.5, .recorded = true }, false }),
    [](const testing::TestParamInfo<ZoomCase>& p) { return std::string(p.param.name); });

// A story's zoom eases through hundreds of values; each one, at any
// fraction of a pixel, inks where Pango does, while each glyph's outline is
// read once.
TEST(TextRendererZoomSweep, EveryEasedZoomInksWherePangoDoes)
{
    Renderers r;
    glimmer::RandomSource random(20261217);
    std::size_t outlines = 0;
    for (int i = 0; i < 120; ++i) {
        Zoom z { .zoom = random.uniform(1.05, 3),
            .pixelsPerPoint = i % 4 == 3 ? 2.0 : 1.0,
            .shiftX = random.uniform(-1, 1),
            .shiftY = random.uniform(-1, 1) };
        SCOPED_TRACE(testing::Message() << "zoom " << z.zoom << " at " << z.pixelsPerPoint);
        expectNearPango(r.fast, r.pango, z);
        if (i == 0)
            outlines = r.fast.cachedZoomOutlineCount();
        r.fast.endFrame();
        r.pango.endFrame();
    }
    EXPECT_GT(outlines, 0u);
    EXPECT_EQ(r.fast.cachedZoomOutlineCount(), outlines);
}

// Zoomed text under a clip, whole pixels or not, leaves inside it what it
// draws unclipped and nothing outside it, as the fill routes do.
TEST(TextRendererZoomClip, ClippedTextKeepsInsideItsClip)
{
    constexpr int w = 200, h = 80;
    auto draw = [&](const Rect* clip, double scale) {
        testing_support::PixelCanvas c(w, h, scale);
        c.canvas.setFillColor(Color::rgb(0.05, 0.1, 0.05));
        c.canvas.fillRect({ 0, 0, w, h });
        c.canvas.save();
        if (clip)
            c.canvas.clipToRect(*clip);
        // The circuit board's zoom about a point.
        c.canvas.translate(100, 40);
        c.canvas.scale(2.35, 2.35);
        c.canvas.translate(-100, -40);
        c.canvas.drawText(
            "U7 XTAL 4k7", Point { 62, 36 }, Font::system(12, FontWeight::semibold), Color::rgb(0.9, 0.95, 1, 0.9));
        c.canvas.restore();
        c.endFrame();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < static_cast<int>(h * scale); ++y)
            for (int x = 0; x < static_cast<int>(w * scale); ++x)
                pixels.push_back(c.at(x, y));
        return pixels;
    };
    const Rect clips[] = { { 60, 25, 60, 30 }, { 60.4, 25.3, 59.5, 30.2 } };
    for (double scale : { 1.0, 2.0 }) {
        const auto whole = draw(nullptr, scale);
        for (const Rect& clip : clips) {
            SCOPED_TRACE(testing::Message() << "clip " << clip.x << "," << clip.y << " at " << scale);
            const auto part = draw(&clip, scale);
            const int width = static_cast<int>(w * scale);
            // The clip in device pixels, y down.
            const double left = clip.x * scale, right = clip.maxX() * scale;
            const double top = (h - clip.maxY()) * scale, bottom = (h - clip.y) * scale;
            int differing = 0, leaking = 0, inked = 0;
            const std::uint32_t background = part[0];
            for (std::size_t i = 0; i < part.size(); ++i) {
                const double x = static_cast<double>(i % width) + 0.5, y = static_cast<double>(i / width) + 0.5;
                if (x > left + 1 && x < right - 1 && y > top + 1 && y < bottom - 1) {
                    differing += part[i] != whole[i];
                    inked += whole[i] != background;
                } else if (x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1) {
                    leaking += part[i] != background;
                }
            }
            EXPECT_GT(inked, 100);
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(leaking, 0);
        }
    }
}

// Without a zoom told apart, frames at nearby scales share a pixel size and
// so its font; a scale that has settled lets go of the sizes it passed
// through.
TEST(TextRendererZoomSweep, NearbyScalesShareFontsAndPassedSizesGo)
{
    Renderers r;
    auto untold
        = [](double zoom, double shift = 0) { return Zoom { .zoom = zoom, .shiftX = shift, .scaleKnown = false }; };
    render(r.fast, untold(2));
    const std::size_t one = r.fast.cachedScaledFontCount();
    render(r.fast, untold(2.0001, 0.3));
    EXPECT_EQ(r.fast.cachedScaledFontCount(), one);
    for (double z = 2.1; z < 2.6; z += 0.1)
        render(r.fast, untold(z));
    EXPECT_GT(r.fast.cachedScaledFontCount(), one);
    for (int frame = 0; frame < 400; ++frame) {
        render(r.fast, untold(2.75));
        r.fast.endFrame();
    }
    EXPECT_EQ(r.fast.cachedScaledFontCount(), one);
}

// A glyph's mask stands about a whole pixel, so the same size anywhere on
// the pixel grid draws from the masks made once, byte for byte alike; a
// new size makes its own.
TEST(TextRendererZoomSweep, ASizeDrawnAgainReusesItsMasks)
{
    Renderers r;
    const auto first = render(r.fast, { .zoom = 2, .shiftX = 0.3 });
    const std::uint64_t made = r.fast.zoomMasksMade();
    EXPECT_GT(made, 0u);
    render(r.fast, { .zoom = 2, .shiftX = 0.3, .shiftY = 0.5 });
    EXPECT_EQ(r.fast.zoomMasksMade(), made);
    EXPECT_EQ(render(r.fast, { .zoom = 2, .shiftX = 0.3 }), first);
    render(r.fast, { .zoom = 2.1 });
    EXPECT_GT(r.fast.zoomMasksMade(), made);
}
