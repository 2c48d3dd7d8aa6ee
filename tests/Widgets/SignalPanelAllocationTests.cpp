#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Support/NullCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/WidgetFactory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every C++ heap allocation of the test binary. Weak, so that another
// counting replacement elsewhere in the binary wins without a clash; the test
// checks that this one is live before trusting it.
namespace {
// Atomic: a frame may draw on a second thread.
std::atomic<long> allocationCount = 0;

void* countedAllocation(std::size_t n) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
}

// Every form that pairs with the plain deletes below is replaced, so that no
// block allocated by the runtime's own operator new is ever handed to free.
// The aligned forms are left alone: they pair only with each other.
__attribute__((weak)) void* operator new(std::size_t n)
{
    if (void* p = countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
__attribute__((weak)) void* operator new[](std::size_t n)
{
    if (void* p = countedAllocation(n))
        return p;
    throw std::bad_alloc();
}
__attribute__((weak)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAllocation(n); }
__attribute__((weak)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return countedAllocation(n);
}
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace glimmer;

namespace {

// One story through every beat, with every signal panel involved, then a
// stretch of ambient time.
struct StoryFrames {
    testing_support::WidgetContexts contexts { ThemeKind::cyanHUD, "PRIMARY BUS FAULT" };
    const ScenarioEffects* beats[4];
    StoryFrames()
    {
        const ScenarioBeat order[]
            = { ScenarioBeat::rising, ScenarioBeat::peak, ScenarioBeat::resolution, ScenarioBeat::clear };
        for (int i = 0; i < 4; ++i) {
            ScenarioEffects e = testing_support::storyEffects(ScenarioCategory::alert, order[i],
                testing_support::everyKindBut({ WidgetKind::terminal, WidgetKind::wireframe3D, WidgetKind::hexRing }));
            e.affectedBarIndex = 7;
            beats[i] = &contexts.keep(e);
        }
    }
    // Frame f of a 600-frame cycle (20 s at 30 frames a second).
    RenderContext context(int f, bool showTitle) const
    {
        int phase = (f % 600) / 100;
        if (phase >= 4)
            return contexts.ambient({ .showTitle = showTitle, .showPanelChrome = true });
        const UrgencyLevel urgency[]
            = { UrgencyLevel::elevated, UrgencyLevel::critical, UrgencyLevel::critical, UrgencyLevel::resolved };
        return contexts.context(*beats[phase],
            { .urgency = urgency[phase],
                .showTitle = showTitle,
                .focused = true,
                .showPanelChrome = true,
                .scenarioProgress = 0.25 * phase + 0.002 * (f % 100),
                .bannerText = "SYSTEM ALERT 7F" });
    }
};

long framesAllocations(WidgetRendering& w, gfx::Canvas& canvas, const StoryFrames& story, int first, int count,
    void (*endFrame)(gfx::Canvas&))
{
    const gfx::Rect panel { 20, 30, 480, 270 };
    long before = allocationCount;
    for (int f = first; f < first + count; ++f) {
        w.update(1.0 / 30, story.context(f, true));
        w.draw(canvas, panel, story.context(f, true));
        endFrame(canvas);
    }
    return allocationCount - before;
}

// Every kind but the terminal, whose history grows by design.
std::vector<WidgetKind> panels()
{
    std::vector<WidgetKind> out;
    for (WidgetKind k : allWidgetKinds)
        if (k != WidgetKind::terminal)
            out.push_back(k);
    return out;
}

bool counterIsLive()
{
    long before = allocationCount;
    auto* probe = new int(1);
    bool live = allocationCount != before;
    delete probe;
    return live;
}

} // namespace

TEST(SignalPanelAllocations, NoneOnceFittedThroughAWholeStory)
{
    if (!counterIsLive())
        GTEST_SKIP() << "another operator new replacement is in charge of this binary";
    StoryFrames story;
    testing_support::NullCanvas canvas;
    for (WidgetKind kind : panels()) {
        RandomSource random(17);
        auto w = WidgetFactory::make(kind, random);
        // The first cycle fits sizes, makes contents and composes titles.
        framesAllocations(*w, canvas, story, 0, 600, [](gfx::Canvas&) {});
        EXPECT_EQ(framesAllocations(*w, canvas, story, 600, 1200, [](gfx::Canvas&) {}), 0) << toString(kind);
    }
}

// Through the real backend every beat is held for a while: the text cache
// forgets a layout after a few seconds unused, so a title that comes back
// with the next story is laid out once more there, outside these widgets.
TEST(SignalPanelAllocations, NoneThroughTheCairoBackendWithinEachBeat)
{
    if (!counterIsLive())
        GTEST_SKIP() << "another operator new replacement is in charge of this binary";
    StoryFrames story;
    gfx::ImageCanvas picture(520, 320);
    gfx::CairoCanvas& canvas = picture.canvas;
    auto frame = [](gfx::Canvas& c) {
        auto& cairo = static_cast<gfx::CairoCanvas&>(c);
        cairo.endFrame();
        cairo.beginFrame(320, 1);
    };
    for (WidgetKind kind : panels()) {
        RandomSource random(17);
        auto w = WidgetFactory::make(kind, random);
        picture.beginFrame();
        for (int beat = 0; beat < 5; ++beat) {
            framesAllocations(*w, canvas, story, beat * 100, 40, frame);
            EXPECT_EQ(framesAllocations(*w, canvas, story, beat * 100 + 40, 60, frame), 0)
                << toString(kind) << " in phase " << beat;
        }
        canvas.endFrame();
    }
}
