#include "Gfx/Cairo/BoxFill.hpp"
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Gfx/Cairo/PolygonFill.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>

namespace {

// A filled disc of radius range(1), a chip body and a pad of about that half
// height and twice its length, a turned hexagon and a gauge's pie of that
// radius (range(0): 0 to 4), off the pixel grid as a zoomed board lies:
// drawn by the coverage routes and by Cairo, for where each stops paying.
struct Shape {
    explicit Shape(benchmark::State& state)
        : size(static_cast<double>(state.range(1)))
        , image(static_cast<int>(4 * size) + 8, static_cast<int>(2 * size) + 8)
    {
        const gfx::Rect box { 3.3, 3.7, 4 * size, 2 * size };
        switch (state.range(0)) {
        case 0:
            path = gfx::Path::oval({ 3.3, 3.7, 2 * size, 2 * size });
            break;
        case 1:
            path = gfx::Path::roundedRect(box, 0.15 * size + 1, 0.15 * size + 1);
            break;
        case 2:
            path = gfx::Path::rect(box);
            break;
        case 3:
            for (int k = 0; k < 6; ++k) {
                const double a = 0.4 + k * M_PI / 3;
                const gfx::Point q { 3.3 + size * (1 + std::cos(a)), 3.7 + size * (1 + std::sin(a)) };
                k == 0 ? path.moveTo(q) : path.lineTo(q);
            }
            path.close();
            break;
        default:
            path.moveTo({ 3.3 + size, 3.7 + size });
            path.arc({ 3.3 + size, 3.7 + size }, size, 200, 340);
            path.close();
        }
    }
    double size;
    gfx::ImageCanvas image;
    gfx::Path path;
};

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "shape", "r" });
    for (int shape = 0; shape < 5; ++shape)
        for (int r = 1; r <= 128; r *= 2)
            b->Args({ shape, r });
    b->Unit(benchmark::kMicrosecond);
}

// A route's own call, as the canvas makes it once the route is chosen.
template <class Route> void routeFill(benchmark::State& state)
{
    Shape s(state);
    Route fill;
    const gfx::Color ink = gfx::Color::rgb(0.3, 0.8, 0.9, 0.55);
    for (auto _ : state)
        benchmark::DoNotOptimize(fill.tryFill(s.image.canvas.context(), s.path, ink, false));
}
BENCHMARK_TEMPLATE(routeFill, gfx::BoxFill)->Apply(shapes);
BENCHMARK_TEMPLATE(routeFill, gfx::PolygonFill)->Apply(shapes);

void cairoFill(benchmark::State& state)
{
    Shape s(state);
    cairo_t* cr = s.image.canvas.context();
    for (auto _ : state) {
        gfx::CairoCanvas::appendPath(cr, s.path);
        cairo_set_source_rgba(cr, 0.3, 0.8, 0.9, 0.55);
        cairo_fill(cr);
    }
    s.image.image.flush();
}
BENCHMARK(cairoFill)->Apply(shapes);

} // namespace
