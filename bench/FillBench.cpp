#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Gfx/Cairo/OvalFill.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

// A filled disc of radius range(0) device pixels, off the pixel grid as a
// zoomed via or a moving pulse lies: drawn by the distance coverage and by
// Cairo, for where the one stops paying.
struct Disc {
    explicit Disc(benchmark::State& state)
        : radius(static_cast<double>(state.range(0)))
        , image(static_cast<int>(2 * radius) + 8, static_cast<int>(2 * radius) + 8)
        , path(gfx::Path::oval({ 3.3, 3.7, 2 * radius, 2 * radius }))
    {
    }
    double radius;
    gfx::ImageCanvas image;
    gfx::Path path;
};

void ovalFillDisc(benchmark::State& state)
{
    Disc d(state);
    gfx::OvalFill fill;
    const gfx::Color ink = gfx::Color::rgb(0.3, 0.8, 0.9, 0.55);
    for (auto _ : state)
        benchmark::DoNotOptimize(fill.tryFill(d.image.canvas.context(), d.path, ink, false));
}
BENCHMARK(ovalFillDisc)->RangeMultiplier(2)->Range(1, 128)->Unit(benchmark::kMicrosecond);

void cairoFillDisc(benchmark::State& state)
{
    Disc d(state);
    cairo_t* cr = d.image.canvas.context();
    for (auto _ : state) {
        gfx::CairoCanvas::appendPath(cr, d.path);
        cairo_set_source_rgba(cr, 0.3, 0.8, 0.9, 0.55);
        cairo_fill(cr);
    }
    d.image.image.flush();
}
BENCHMARK(cairoFillDisc)->RangeMultiplier(2)->Range(1, 128)->Unit(benchmark::kMicrosecond);

} // namespace
