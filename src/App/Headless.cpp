#include "App/Headless.hpp"

#include "App/FrameTimeStats.hpp"
#include "App/HeadlessFrame.hpp"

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
}

int runSnapshot(const Options& o, std::ostream& out, std::ostream& err)
{
    HeadlessFrame frame(o);
    if (!frame.ready(err))
        return 1;
    // Some panels size their content when they are first drawn, so the last
    // few seconds are drawn as the saver would draw them; drawing every frame
    // of a long run would only cost time.
    constexpr long drawnFrames = 90;
    long frames = HeadlessRun::framesFor(o.at.value_or(2.0));
    for (long i = 0; i < frames; ++i) {
        frame.run.step();
        if (frames - i <= drawnFrames)
            frame.draw();
    }
    if (frames == 0)
        frame.draw();

    std::string error;
    if (!frame.picture.image.writePng(o.snapshotPath, error)) {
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

    long frames = std::max(1L, HeadlessRun::framesFor(o.duration.value_or(10.0)));
    // Constant memory, however long the run.
    FrameTimeStats ms;
    using Clock = std::chrono::steady_clock;
    for (long i = 0; i < frames; ++i) {
        auto start = Clock::now();
        frame.stepAndDraw();
        ms.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    out << "{\"size\":[" << frame.run.width << "," << frame.run.height << "],\"frames\":" << frames
        << ",\"median_ms\":" << formatMs(ms.quantile(0.5)) << ",\"p95_ms\":" << formatMs(ms.quantile(0.95))
        << ",\"max_ms\":" << formatMs(ms.max()) << "}\n";
    return 0;
}

} // namespace glimmer
