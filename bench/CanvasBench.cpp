/*
 * Times single drawing calls on a Cairo image: a panel's chrome, its fill, its title and a stack
 * of thin hexagon strokes. Each benchmark builds a Surface of the size given by sizes(), then
 * repeats its draw and a flush in the timed loop. The frame is begun and the background painted
 * once, in the Surface constructor, so iterations paint over one another and the clearing stays
 * out of the figure.
 */
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Theme/ThemePalette.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace glimmer;

namespace {

// The primitives panels draw every frame, one at a time, on a panel of the
// sizes a 1920×1080 wall gives (range 0, 1): what each costs the rasteriser.
struct Surface {
    // The image is 20 larger than the panel both ways, so a panel drawn at (10, 10) has a margin
    // of 10 all round: 480 by 270 gives an image of 500 by 290.
    Surface(benchmark::State& state)
        : w(static_cast<double>(state.range(0)))
        , h(static_cast<double>(state.range(1)))
        , image(static_cast<int>(w) + 20, static_cast<int>(h) + 20)
        , canvas(image.surface(), text)
    {
        canvas.beginFrame(h + 20, 1);
        canvas.setFillColor(gfx::Color::rgb(0.05, 0.1, 0.15));
        canvas.fillRect({ 0, 0, w + 20, h + 20 });
    }
    double w, h;
    // Members are built in the order declared here, so text and image must stay above canvas,
    // which is constructed from both.
    gfx::TextRenderer text;
    gfx::ImageSurface image;
    gfx::CairoCanvas canvas;
};

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h" });
    b->Args({ 480, 270 });
    b->Args({ 948, 422 });
    b->Unit(benchmark::kMicrosecond);
}

void chromeStroke(benchmark::State& state)
{
    Surface s(state);
    RenderContext c { .theme = ThemePalette::palette(ThemeKind::cyanHUD), .showPanelChrome = true };
    c.panelFillPrepainted = true;
    for (auto _ : state) {
        DrawUtil::drawPanelChrome(s.canvas, { 10, 10, s.w, s.h }, WidgetKind::gauge, c);
        s.image.flush();
    }
}
BENCHMARK(chromeStroke)->Apply(sizes);

void chromeFill(benchmark::State& state)
{
    Surface s(state);
    const ThemePalette theme = ThemePalette::palette(ThemeKind::cyanHUD);
    for (auto _ : state) {
        DrawUtil::drawPanelFill(s.canvas, { 10, 10, s.w, s.h }, theme);
        s.image.flush();
    }
}
BENCHMARK(chromeFill)->Apply(sizes);

void title(benchmark::State& state)
{
    Surface s(state);
    RenderContext c { .theme = ThemePalette::palette(ThemeKind::cyanHUD) };
    for (auto _ : state) {
        DrawUtil::drawTitle(s.canvas, "BIT STREAM", { 10, 10, s.w, s.h }, c);
        s.image.flush();
    }
}
BENCHMARK(title)->Apply(sizes);

// The hex ring's line work on a panel: four hexagon outlines and six
// spokes, 1 to 1.5 points wide, off the pixel grid and turned a little each
// frame as the ring turns; what the thin-stroke route costs per frame.
void hexRingStrokes(benchmark::State& state)
{
    Surface s(state);
    const double cx = 10 + s.w / 2, cy = 10 + s.h / 2, radius = 0.42 * std::min(s.w, s.h);
    double turn = 0;
    for (auto _ : state) {
        turn += 0.013;
        for (int ring = 0; ring < 4; ++ring) {
            gfx::Path hexagon;
            // Rings lie at 0.35, 0.55, 0.75 and 0.95 of the radius. On a 480 by 270 panel the
            // radius is 113.4, so they run from about 39.7 to 107.7.
            const double r = radius * (0.35 + 0.2 * ring);
            for (int k = 0; k < 6; ++k) {
                // Odd rings turn against the even ones, so the edges meet the pixels at differing
                // angles within one frame.
                const double a = turn * (ring % 2 ? -1 : 1) + k * M_PI / 3;
                const gfx::Point q { cx + r * std::cos(a), cy + r * std::sin(a) };
                k == 0 ? hexagon.moveTo(q) : hexagon.lineTo(q);
            }
            hexagon.close();
            hexagon.setLineWidth(ring == 3 ? 1.5 : 1);
            s.canvas.setStrokeColor(gfx::Color::rgb(0.3, 0.9, 1, 0.4 + 0.15 * ring));
            s.canvas.stroke(hexagon);
        }
        gfx::Path spokes;
        // Each moveTo starts a new subpath, so the six spokes stay unjoined and go down in one
        // stroke call, the fifth of the iteration.
        for (int k = 0; k < 6; ++k) {
            const double a = turn + k * M_PI / 3;
            spokes.moveTo({ cx + 0.2 * radius * std::cos(a), cy + 0.2 * radius * std::sin(a) });
            spokes.lineTo({ cx + radius * std::cos(a), cy + radius * std::sin(a) });
        }
        spokes.setLineWidth(1.2);
        s.canvas.setStrokeColor(gfx::Color::rgb(1, 0.6, 0.1));
        s.canvas.stroke(spokes);
        s.image.flush();
    }
}
BENCHMARK(hexRingStrokes)->Apply(sizes);

} // namespace
