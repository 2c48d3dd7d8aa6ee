#include "App/HeadlessFrame.hpp"
#include "App/HeapTuning.hpp"
#include "Gfx/Cairo/FrameFloor.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace glimmer;

namespace {

// The saver runs with this from its first line; frames measured without it
// would count page faults the saver never takes.
const bool heapTuned = (keepFrameMemoryWarm(), true);

// One whole frame, tick and draw, as the host runs it.
void wholeFrame(benchmark::State& state)
{
    setenv("XDG_CONFIG_HOME", "/tmp/glimmerdeck-bench", 1);
    Options o;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    o.randomSeed = 7;
    o.seed = 0x5eed;
    o.theme = ThemeKind::cyanHUD;
    HeadlessFrame frame(o);
    for (int i = 0; i < 60; ++i)
        frame.run.step();
    for (auto _ : state)
        frame.stepAndDraw();
}
BENCHMARK(wholeFrame)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);

// Every pixel cleared and copied once: what wholeFrame is judged against.
void floorFrame(benchmark::State& state)
{
    gfx::FrameFloor floor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.measureOnce());
}
BENCHMARK(floorFrame)->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);

// 400 short labels, the text load of a busy wall, through the glyph table
// (range 1) or through Pango layouts (range 0).
void text400(benchmark::State& state)
{
    gfx::ImageCanvas picture(1920, 1080);
    picture.text.setFastPathEnabled(state.range(0) != 0);
    char buf[64];
    int frame = 0;
    for (auto _ : state) {
        picture.beginFrame();
        for (int i = 0; i < 400; ++i) {
            // Values change every frame, as the wall's readouts do.
            std::snprintf(buf, sizeof buf, "NODE %02d  %5.1f%%", i % 97, (frame * 7 + i) % 1000 / 10.0);
            double x = 10 + (i % 8) * 235, y = 20 + (i / 8) * 21;
            picture.canvas.drawText(buf, gfx::Rect { x, y, 220, 18 }, gfx::Font::monospaced(11), gfx::Color::white());
        }
        picture.endFrame();
        ++frame;
    }
}
BENCHMARK(text400)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}
