#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Widgets/ArraysWidget.hpp"
#include "Widgets/BannerWidget.hpp"
#include "Widgets/BarsWidget.hpp"
#include "Widgets/BitStreamWidget.hpp"
#include "Widgets/CascadeBarsWidget.hpp"
#include "Widgets/CircuitBoard/CircuitBoardWidget.hpp"
#include "Widgets/DataStreamWidget.hpp"
#include "Widgets/GaugeWidget.hpp"
#include "Widgets/HexRingWidget.hpp"
#include "Widgets/LCARSRailWidget.hpp"
#include "Widgets/LEDGridWidget.hpp"
#include "Widgets/LetterRingWidget.hpp"
#include "Widgets/ProgressLadderWidget.hpp"
#include "Widgets/RadarWidget.hpp"
#include "Widgets/ScanMapWidget.hpp"
#include "Widgets/SchematicWidget.hpp"
#include "Widgets/StatusGridWidget.hpp"
#include "Widgets/WaveformWidget.hpp"
#include "Widgets/Wireframe3DWidget.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts every C++ heap allocation of the test binary. Weak, so that another
// counting replacement elsewhere in the binary wins without a clash; the test
// checks that this one is live before trusting it.
namespace {
long allocationCount = 0;

void* countedAllocation(std::size_t n) noexcept
{
    ++allocationCount;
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

// Draws nothing, so only the widgets' own allocations are counted.
class NullCanvas final : public gfx::Canvas {
public:
    void save() override { }
    void restore() override { }
    void translate(double, double) override { }
    void scale(double, double) override { }
    void concat(const gfx::AffineTransform&) override { }
    void setFillColor(gfx::Color) override { }
    void setStrokeColor(gfx::Color) override { }
    void fill(const gfx::Path&) override { }
    void stroke(const gfx::Path&) override { }
    void fillRect(const gfx::Rect&) override { }
    void clipToRect(const gfx::Rect&) override { }
    void clipToPath(const gfx::Path&) override { }
    void drawText(std::string_view, gfx::Point, const gfx::Font&, gfx::Color) override { }
    void drawText(std::string_view, const gfx::Rect&, const gfx::Font&, gfx::Color, gfx::TextAlign) override { }
    gfx::Size measureText(std::string_view text, const gfx::Font& f) override
    {
        return { 0.6 * f.size * static_cast<double>(text.size()), 1.2 * f.size };
    }
    gfx::FontMetrics metrics(const gfx::Font& f) override { return { f.size, 0.25 * f.size, 1.2 * f.size }; }
};

// One story through every beat, with every signal panel involved, then a
// stretch of ambient time.
struct StoryFrames {
    ScenarioEffects beats[4];
    ThemePalette theme = ThemePalette::palette(ThemeKind::cyanHUD);
    StoryFrames()
    {
        const ScenarioBeat order[]
            = { ScenarioBeat::rising, ScenarioBeat::peak, ScenarioBeat::resolution, ScenarioBeat::clear };
        for (int i = 0; i < 4; ++i) {
            beats[i].category = "alert";
            beats[i].beat = order[i];
            beats[i].involvedKinds = { WidgetKind::waveform, WidgetKind::bars, WidgetKind::radar,
                WidgetKind::statusGrid, WidgetKind::cascadeBars, WidgetKind::bitStream, WidgetKind::schematic,
                WidgetKind::letterRing, WidgetKind::circuitBoard, WidgetKind::gauge, WidgetKind::arrays,
                WidgetKind::scanMap, WidgetKind::lcarsRail, WidgetKind::banner };
            for (WidgetKind k : { WidgetKind::dataStream, WidgetKind::progressLadder, WidgetKind::ledGrid })
                beats[i].involvedKinds.insert(k);
            beats[i].affectedBarIndex = 7;
        }
    }
    // Frame f of a 600-frame cycle (20 s at 30 frames a second).
    RenderContext context(int f, bool showTitle) const
    {
        int phase = (f % 600) / 100;
        if (phase >= 4)
            return { .theme = theme, .showPanelChrome = true, .showTitle = showTitle };
        const UrgencyLevel urgency[]
            = { UrgencyLevel::elevated, UrgencyLevel::critical, UrgencyLevel::critical, UrgencyLevel::resolved };
        return { .theme = theme,
            .urgency = urgency[phase],
            .focused = true,
            .scenarioProgress = 0.25 * phase + 0.002 * (f % 100),
            .bannerText = "SYSTEM ALERT 7F",
            .showPanelChrome = true,
            .scenarioBeat = beats[phase].beat,
            .scenarioCategory = "alert",
            .statusPhrase = "PRIMARY BUS FAULT",
            .effects = beats[phase],
            .showTitle = showTitle };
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

struct Panel {
    const char* name;
    std::unique_ptr<WidgetRendering> (*make)(RandomSource&);
};
const Panel panels[] = {
    { "waveform",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<WaveformWidget>(r); } },
    { "bars", [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<BarsWidget>(r); } },
    { "radar", [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<RadarWidget>(r); } },
    { "statusGrid",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<StatusGridWidget>(r); } },
    { "cascadeBars",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<CascadeBarsWidget>(r); } },
    { "bitStream",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<BitStreamWidget>(r); } },
    { "schematic",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<SchematicWidget>(r); } },
    { "letterRing",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<LetterRingWidget>(r); } },
    { "gauge", [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<GaugeWidget>(r); } },
    { "arrays", [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<ArraysWidget>(r); } },
    { "scanMap",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<ScanMapWidget>(r); } },
    { "lcarsRail",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<LCARSRailWidget>(r); } },
    { "banner", [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<BannerWidget>(r); } },
    { "circuitBoard",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<CircuitBoardWidget>(r); } },
    { "wireframe3D",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<Wireframe3DWidget>(r); } },
    { "hexRing",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<HexRingWidget>(r); } },
    { "dataStream",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<DataStreamWidget>(r); } },
    { "progressLadder",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<ProgressLadderWidget>(r); } },
    { "ledGrid",
        [](RandomSource& r) -> std::unique_ptr<WidgetRendering> { return std::make_unique<LEDGridWidget>(r); } },
};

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
    NullCanvas canvas;
    for (const auto& panel : panels) {
        RandomSource random(17);
        auto w = panel.make(random);
        // The first cycle fits sizes, makes contents and composes titles.
        framesAllocations(*w, canvas, story, 0, 600, [](gfx::Canvas&) {});
        EXPECT_EQ(framesAllocations(*w, canvas, story, 600, 1200, [](gfx::Canvas&) {}), 0) << panel.name;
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
    gfx::ImageSurface image(520, 320);
    gfx::TextRenderer text;
    gfx::CairoCanvas canvas(image.surface(), text);
    auto frame = [](gfx::Canvas& c) {
        auto& cairo = static_cast<gfx::CairoCanvas&>(c);
        cairo.endFrame();
        cairo.beginFrame(320, 1);
    };
    for (const auto& panel : panels) {
        RandomSource random(17);
        auto w = panel.make(random);
        canvas.beginFrame(320, 1);
        for (int beat = 0; beat < 5; ++beat) {
            framesAllocations(*w, canvas, story, beat * 100, 40, frame);
            EXPECT_EQ(framesAllocations(*w, canvas, story, beat * 100 + 40, 60, frame), 0)
                << panel.name << " in phase " << beat;
        }
        canvas.endFrame();
    }
}
