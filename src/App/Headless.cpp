#include "App/Headless.hpp"

#include "App/FrameTimeStats.hpp"
#include "App/HeadlessRun.hpp"
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <vector>

namespace glimmer {

namespace {
    std::string formatMs(double ms)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", ms);
        return buf;
    }

    // A headless run with an image of its size to draw into.
    struct HeadlessFrame {
        explicit HeadlessFrame(const Options& o)
            : run(o)
            , image(run.width, run.height)
            , canvas(image.surface(), text)
        {
        }
        bool ready(std::ostream& err) const
        {
            if (!image.ok())
                err << "glimmerdeck: cannot make a " << run.width << "x" << run.height << " image\n";
            return image.ok();
        }

        HeadlessRun run;
        gfx::ImageSurface image;
        gfx::TextRenderer text;
        gfx::CairoCanvas canvas;
    };
}

int runSnapshot(const Options& o, std::ostream& out, std::ostream& err)
{
    HeadlessFrame frame(o);
    if (!frame.ready(err))
        return 1;
    auto& [run, image, text, canvas] = frame;
    auto draw = [&] {
        canvas.beginFrame(run.height, 1);
        run.view->draw(canvas);
        canvas.endFrame();
    };
    // Some panels size their content when they are first drawn, so the last
    // few seconds are drawn as the saver would draw them; drawing every frame
    // of a long run would only cost time.
    constexpr long drawnFrames = 90;
    long frames = HeadlessRun::framesFor(o.at.value_or(2.0));
    for (long i = 0; i < frames; ++i) {
        run.step();
        if (frames - i <= drawnFrames)
            draw();
    }
    if (frames == 0)
        draw();

    std::string error;
    if (!image.writePng(o.snapshotPath, error)) {
        err << "glimmerdeck: cannot write " << o.snapshotPath << ": " << error << "\n";
        return 1;
    }
    out << o.snapshotPath << "\n";
    return 0;
}

int runBenchmark(const Options& o, std::ostream& out, std::ostream& err)
{
    HeadlessFrame frame(o);
    if (!frame.ready(err))
        return 1;
    auto& [run, image, text, canvas] = frame;

    long frames = std::max(1L, HeadlessRun::framesFor(o.duration.value_or(10.0)));
    // Constant memory, however long the run.
    FrameTimeStats ms;
    using SteadyClock = std::chrono::steady_clock;
    for (long i = 0; i < frames; ++i) {
        auto start = SteadyClock::now();
        run.step();
        canvas.beginFrame(run.height, 1);
        run.view->draw(canvas);
        canvas.endFrame();
        image.flush();
        ms.add(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    }
    out << "{\"size\":[" << run.width << "," << run.height << "],\"frames\":" << frames
        << ",\"median_ms\":" << formatMs(ms.quantile(0.5)) << ",\"p95_ms\":" << formatMs(ms.quantile(0.95))
        << ",\"max_ms\":" << formatMs(ms.max()) << "}\n";
    return 0;
}

} // namespace glimmer
