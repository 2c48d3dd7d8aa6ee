#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Theme/ThemePalette.hpp"
#include "Widgets/DrawUtil.hpp"

#include <benchmark/benchmark.h>

using namespace glimmer;

namespace {

// The primitives panels draw every frame, one at a time, on a panel of the
// sizes a 1920×1080 wall gives (range 0, 1): what each costs the rasteriser.
struct Surface {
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

} // namespace
