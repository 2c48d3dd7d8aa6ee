#include "App/Headless.hpp"

#include "App/FrameTimeStats.hpp"
#include "App/HeadlessFrame.hpp"
#include "App/JsonWriter.hpp"
#include "Gfx/Cairo/FrameFloor.hpp"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <sys/resource.h>
#include <vector>

namespace glimmer {

namespace {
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
    double changedShare = 0; // summed over the frames
    double firstFrameCpuMs = 0;
    CpuTime cpuAtStart = CpuTime::now();
    for (long i = 0; i < frames; ++i) {
        auto start = Monotonic::now();
        frame.stepAndDraw();
        ms.add(msSince(start));
        changedShare += frame.changedShare();
        if (i == 0) {
            firstFrameMs = msSince(started);
            // From the process's start: a busy machine stretches the wall
            // time of a start-up, not the work in it.
            CpuTime c = CpuTime::now();
            firstFrameCpuMs = (c.user + c.system) * 1000.0;
        }
    }
    CpuTime cpu = CpuTime::now() - cpuAtStart;
    double peakRssMb = peakResidentMb();

    // Measured after the frames, so its two images count in neither the
    // frames' memory nor their time.
    FrameTimeStats floorMs;
    {
        gfx::FrameFloor floor(frame.picture.image.width(), frame.picture.image.height());
        long rounds = std::clamp(frames / 4, 20L, 300L);
        for (long i = 0; floor.ok() && i < rounds; ++i)
            floorMs.add(floor.measureOnce());
    }
    double median = ms.quantile(0.5), floorMedian = floorMs.quantile(0.5);
    double seconds = static_cast<double>(frames) * HeadlessRun::frameStep;
    // Figures to three decimals; one that cannot be had reads 0.
    std::string line;
    JsonWriter w(line);
    w.beginObject().key("size").beginArray().integer(frame.run.width).integer(frame.run.height).endArray();
    w.key("frames").integer(frames);
    w.key("median_ms").fixed(median, 3).key("p95_ms").fixed(ms.quantile(0.95), 3).key("max_ms").fixed(ms.max(), 3);
    w.key("floor_ms").fixed(floorMedian, 3).key("ratio").fixed(floorMedian > 0 ? median / floorMedian : 0, 3);
    w.key("first_frame_ms").fixed(firstFrameMs, 3).key("first_frame_cpu_ms").fixed(firstFrameCpuMs, 3);
    w.key("cpu_user_s").fixed(cpu.user, 3).key("cpu_sys_s").fixed(cpu.system, 3);
    w.key("cpu_s_per_s").fixed(seconds > 0 ? (cpu.user + cpu.system) / seconds : 0, 3);
    w.key("changed_share").fixed(changedShare / static_cast<double>(frames), 3);
    w.key("peak_rss_mb").fixed(peakRssMb, 3).key("scale").fixed(frame.run.scale, 3);
    w.key("threads").integer(o.threads).key("frames_shared").integer(frame.run.view->engine().framesShared());
    w.endObject();
    out << line << "\n";
    return 0;
}

} // namespace glimmer
