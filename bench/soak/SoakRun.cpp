// Hours of engine time headless, drawn as the saver draws them, with the
// stories, re-layouts and theme switches that come with them; prints the
// resident memory (now and the highest so far), the C library's heap
// figures, the text caches' sizes and the bytes of the kept panel pictures
// at every sample (an engine hour unless told), so growth shows, and whether
// it is the heap, its free space, a cache or the pictures that grow. What is
// live rises and falls with the layout on screen and the pictures it keeps,
// so the verdict compares peaks: the highest resident memory of any moment
// by the end of the run against the highest by its middle. A sample catches
// a layout with or without its pictures, some megabytes apart at 4K, so the
// highest samples of each half (after the first hour's warm-up) are printed
// too but decide only a run too short to have a middle. Run by
// scripts/soak.sh.
#include "App/HeadlessFrame.hpp"
#include "App/HeapTuning.hpp"
#include "App/Options.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <cstdlib> // defines __GLIBC__ on the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace glimmer;

namespace {

// `field` of /proc/self/status: VmRSS now, VmHWM the highest so far.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string name = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0)
            return std::strtol(line.c_str() + name.size(), nullptr, 10);
    return -1;
}

long residentKb() { return statusKb("VmRSS"); }

// Bytes the program holds on the heap, and bytes freed but still mapped:
// growth in the first is a cache or a leak, in the second fragmentation.
struct HeapFigures {
    long inUseKb = -1;
    long freeKb = -1;
    static HeapFigures now()
    {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
        struct mallinfo2 m = mallinfo2();
        return { static_cast<long>((m.uordblks + m.hblkhd) / 1024), static_cast<long>(m.fordblks / 1024) };
#else
        return {};
#endif
    }
};

struct Counter final : EngineObserver, ScenarioObserver {
    void layoutMade(std::uint64_t, const std::vector<PanelSlot>& slots) override
    {
        ++layouts;
        for (const auto& slot : slots)
            kindsSeen.insert(slot.kind);
    }
    void themeChosen(ThemeKind kind) override
    {
        ++themes;
        themesSeen.insert(kind);
    }
    void storyStarted(const ActiveScenario&) override { ++stories; }
    long layouts = 0;
    long themes = 0;
    long stories = 0;
    // Widgets and their caches are made on a kind's or a theme's first
    // appearance: growth that comes with a new one is warm-up, not a leak.
    std::set<WidgetKind> kindsSeen;
    std::set<ThemeKind> themesSeen;
};

} // namespace

int main(int argc, char** argv)
{
    keepFrameMemoryWarm();
    double hours = 8;
    int drawEvery = 1;
    double sampleMinutes = 60;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--hours" && i + 1 < argc)
            hours = std::atof(argv[++i]);
        else if (arg == "--draw-every" && i + 1 < argc)
            drawEvery = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sample-minutes" && i + 1 < argc)
            sampleMinutes = std::atof(argv[++i]);
        else
            rest.push_back(arg);
    }
    // --size, --random-seed, --theme and --seed as the saver takes them.
    ParseResult parsed = parseOptions(rest);
    if (!parsed.error.empty() || hours <= 0 || !(sampleMinutes > 0)) {
        std::fprintf(stderr,
            "usage: glimmer_soak [--hours H] [--draw-every N] [--sample-minutes M] [--size WxH] [--random-seed "
            "N]\n%s\n",
            parsed.error.c_str());
        return 2;
    }
    Counter counter;
    HeadlessFrame frame(parsed.options, &counter);
    HeadlessRun& run = frame.run;
    run.view->engine().director().setObserver(&counter);

    const long framesPerHour = HeadlessRun::framesFor(3600);
    const long framesPerSample = std::max(1L, HeadlessRun::framesFor(sampleMinutes * 60));
    const long frames = HeadlessRun::framesFor(hours * 3600);
    auto started = std::chrono::steady_clock::now();
    long firstHourKb = -1;
    // The first hour is warm-up; the rest splits into halves at `middle`.
    const long middle = framesPerHour + (frames - framesPerHour) / 2;
    long earlyPeakKb = -1, latePeakKb = -1;
    // The highest resident memory of any moment by the middle of the run,
    // not only of the samples, to set against the run's: a wall holds more
    // between samples, while a layout's pictures are kept.
    long highestAtMiddleKb = -1;
    // The panel pictures the canvas keeps, at the sample and at their most
    // over every frame drawn so far.
    std::size_t picturesPeak = 0;
    for (long i = 1; i <= frames; ++i) {
        run.step();
        if (i % drawEvery == 0) {
            frame.draw();
            picturesPeak = std::max(picturesPeak, frame.picture.canvas.pictureBytes());
        }
        if (i % framesPerSample == 0 || i == frames) {
            long kb = residentKb();
            if (firstHourKb < 0 && i >= framesPerHour)
                firstHourKb = kb;
            if (i >= framesPerHour) {
                long& peak = i <= middle ? earlyPeakKb : latePeakKb;
                peak = std::max(peak, kb);
                if (i <= middle)
                    highestAtMiddleKb = statusKb("VmHWM");
            }
            HeapFigures heap = HeapFigures::now();
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf(
                "{\"engine_hours\":%.3f,\"rss_kb\":%ld,\"rss_peak_kb\":%ld,\"heap_in_use_kb\":%ld,\"heap_free_kb\":%ld,"
                "\"fonts\":%zu,\"layouts_cached\":%zu,\"stories\":%ld,\"layouts\":%ld,\"themes\":%ld,"
                "\"kinds_seen\":%zu,\"themes_seen\":%zu,\"pictures_kb\":%zu,\"pictures_peak_kb\":%zu,"
                "\"wall_s\":%.0f}\n",
                static_cast<double>(i) / framesPerHour, kb, statusKb("VmHWM"), heap.inUseKb, heap.freeKb,
                frame.picture.text.cachedFontCount(), frame.picture.text.cachedLayoutCount(), counter.stories,
                counter.layouts, counter.themes, counter.kindsSeen.size(), counter.themesSeen.size(),
                frame.picture.canvas.pictureBytes() / 1024, picturesPeak / 1024, wall);
            std::fflush(stdout);
        }
    }
    long endKb = residentKb();
    if (firstHourKb < 0)
        firstHourKb = endKb;
    // A run too short for two halves compares its end with its first hour.
    if (earlyPeakKb < 0 || latePeakKb < 0) {
        earlyPeakKb = firstHourKb;
        latePeakKb = endKb;
    }
    const long highestKb = statusKb("VmHWM");
    const long growthKb
        = highestAtMiddleKb >= 0 && highestKb >= 0 ? highestKb - highestAtMiddleKb : latePeakKb - earlyPeakKb;
    std::printf("{\"rss_after_first_hour_kb\":%ld,\"rss_end_kb\":%ld,\"early_peak_kb\":%ld,\"late_peak_kb\":%ld,"
                "\"rss_peak_at_middle_kb\":%ld,\"rss_peak_kb\":%ld,\"growth_kb\":%ld,\"within_1mb\":%s}\n",
        firstHourKb, endKb, earlyPeakKb, latePeakKb, highestAtMiddleKb, highestKb, growthKb,
        growthKb <= 1024 ? "true" : "false");
    return growthKb <= 1024 ? 0 : 1;
}
