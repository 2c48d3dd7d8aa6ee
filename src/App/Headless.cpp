#include "App/Headless.hpp"

#include "App/FrameTimeStats.hpp"
#include "App/HeadlessFrame.hpp"
#include "Gfx/Cairo/FrameFloor.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sys/resource.h>
#include <vector>

namespace glimmer {

namespace {
    // JSON has no infinity or NaN; a figure that cannot be had reads 0.
    std::string jsonNumber(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(v) ? v : 0.0);
        return buf;
    }

    // The process's CPU time, user and system, in seconds.
    struct CpuTime {
        double user = 0;
        double system = 0;
        static CpuTime now()
        {
            rusage u {};
            getrusage(RUSAGE_SELF, &u);
            auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            return { s(u.ru_utime), s(u.ru_stime) };
        }
        CpuTime operator-(const CpuTime& o) const { return { user - o.user, system - o.system }; }
    };

    double peakResidentMb()
    {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_maxrss) / 1024.0; // kilobytes on Linux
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
    using Monotonic = std::chrono::steady_clock;
    auto started = Monotonic::now();
    auto msSince = [](Monotonic::time_point t) {
        return std::chrono::duration<double, std::milli>(Monotonic::now() - t).count();
    };
    HeadlessFrame frame(o);
    if (!frame.ready(err))
        return 1;

    long frames = std::max(1L, HeadlessRun::framesFor(o.duration.value_or(10.0)));
    // Constant memory, however long the run.
    FrameTimeStats ms;
    double firstFrameMs = 0;
    CpuTime cpuAtStart = CpuTime::now();
    for (long i = 0; i < frames; ++i) {
        auto start = Monotonic::now();
        frame.stepAndDraw();
        ms.add(msSince(start));
        if (i == 0)
            firstFrameMs = msSince(started);
    }
    CpuTime cpu = CpuTime::now() - cpuAtStart;
    double peakRssMb = peakResidentMb();

    // Measured after the frames, so its two images count in neither the
    // frames' memory nor their time.
    FrameTimeStats floorMs;
    {
        gfx::FrameFloor floor(frame.run.width, frame.run.height);
        long rounds = std::clamp(frames / 4, 20L, 300L);
        for (long i = 0; floor.ok() && i < rounds; ++i)
            floorMs.add(floor.measureOnce());
    }
    double median = ms.quantile(0.5), floorMedian = floorMs.quantile(0.5);
    double seconds = static_cast<double>(frames) * HeadlessRun::frameStep;
    out << "{\"size\":[" << frame.run.width << "," << frame.run.height << "],\"frames\":" << frames
        << ",\"median_ms\":" << jsonNumber(median) << ",\"p95_ms\":" << jsonNumber(ms.quantile(0.95))
        << ",\"max_ms\":" << jsonNumber(ms.max()) << ",\"floor_ms\":" << jsonNumber(floorMedian)
        << ",\"ratio\":" << jsonNumber(floorMedian > 0 ? median / floorMedian : 0)
        << ",\"first_frame_ms\":" << jsonNumber(firstFrameMs) << ",\"cpu_user_s\":" << jsonNumber(cpu.user)
        << ",\"cpu_sys_s\":" << jsonNumber(cpu.system)
        << ",\"cpu_s_per_s\":" << jsonNumber(seconds > 0 ? (cpu.user + cpu.system) / seconds : 0)
        << ",\"peak_rss_mb\":" << jsonNumber(peakRssMb) << "}\n";
    return 0;
}

} // namespace glimmer
