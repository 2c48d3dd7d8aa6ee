#include "App/HeadlessRun.hpp"
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Host/ShmImage.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace glimmer;

namespace {

// Client time of presenting one 1920x1080 frame on the X server in $DISPLAY
// (bench/cpu.sh starts one), over shared memory (range 0 = 1) or with
// XPutImage (0). Range 1 = 1 adds the tick and draw of the wall, so the
// figure is the whole frame as the host runs it.
void present(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display; set DISPLAY to an X server, say an Xvfb -noreset at 1920x1080");
        return;
    }
    const int width = 1920, height = 1080;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    std::string error;
    auto image = ShmImage::create(display, DefaultVisual(display, screen), DefaultDepth(display, screen), width, height,
        state.range(0) != 0, error);
    if (!image || image->usesShm() != (state.range(0) != 0)) {
        state.SkipWithError(image ? "MIT-SHM is not available" : error.c_str());
    } else {
        setenv("XDG_CONFIG_HOME", "/tmp/glimmerdeck-bench", 1);
        Options o;
        o.width = width;
        o.height = height;
        o.randomSeed = 7;
        o.seed = 0x5eed;
        o.theme = ThemeKind::cyanHUD;
        HeadlessRun run(o);
        gfx::ImageSurface surface(image->data(), width, height, image->stride());
        gfx::TextRenderer text;
        gfx::CairoCanvas canvas(surface.surface(), text);
        canvas.beginFrame(height, 1);
        run.view->draw(canvas);
        const bool wholeFrame = state.range(1) != 0;
        for (auto _ : state) {
            if (wholeFrame) {
                run.step();
                canvas.beginFrame(height, 1);
                run.view->draw(canvas);
                canvas.endFrame();
                surface.flush();
            }
            image->put(window, gc);
            XFlush(display);
            // The server's side of the copy is not client time.
            state.PauseTiming();
            XSync(display, True);
            state.ResumeTiming();
        }
    }
    image.reset();
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
BENCHMARK(present)
    ->ArgNames({ "shm", "wholeFrame" })
    ->Args({ 1, 0 })
    ->Args({ 0, 0 })
    ->Args({ 1, 1 })
    ->Args({ 0, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace
