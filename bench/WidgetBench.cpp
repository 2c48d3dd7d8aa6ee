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

#include <benchmark/benchmark.h>

#include <memory>

using namespace glimmer;

namespace {

template <typename W> std::unique_ptr<WidgetRendering> make(RandomSource& r) { return std::make_unique<W>(r); }

// One panel's update and draw per iteration, through Cairo, at sizes panels
// take on a 1920×1080 wall, from one grid cell to the widest two-by-two
// (range 0, 1). Range 2 picks ambient (0) or an involved critical peak (1).
void panelFrame(benchmark::State& state, std::unique_ptr<WidgetRendering> (*factory)(RandomSource&))
{
    const double w = static_cast<double>(state.range(0)), h = static_cast<double>(state.range(1));
    const bool peak = state.range(2) != 0;
    const int width = static_cast<int>(w) + 20, height = static_cast<int>(h) + 20;
    gfx::ImageSurface image(width, height);
    gfx::TextRenderer text;
    gfx::CairoCanvas canvas(image.surface(), text);
    RandomSource random(7);
    auto widget = factory(random);

    ScenarioEffects effects;
    if (peak) {
        effects.category = "alert";
        effects.beat = ScenarioBeat::peak;
        effects.involvedKinds = { WidgetKind::waveform, WidgetKind::bars, WidgetKind::radar, WidgetKind::statusGrid,
            WidgetKind::cascadeBars, WidgetKind::bitStream, WidgetKind::schematic, WidgetKind::letterRing,
            WidgetKind::gauge, WidgetKind::arrays, WidgetKind::scanMap, WidgetKind::lcarsRail, WidgetKind::banner,
            WidgetKind::circuitBoard };
        for (WidgetKind k : { WidgetKind::dataStream, WidgetKind::progressLadder, WidgetKind::ledGrid })
            effects.involvedKinds.insert(k);
        effects.affectedBarIndex = 9;
    }
    RenderContext c { .time = 0,
        .theme = ThemePalette::palette(ThemeKind::cyanHUD),
        .urgency = peak ? UrgencyLevel::critical : UrgencyLevel::nominal,
        .focused = peak,
        .scenarioProgress = 0,
        .bannerText = std::nullopt,
        .isPreview = false,
        .showPanelChrome = true,
        .terminalChrome = TerminalChromeStyle::filled,
        .scenarioBeat = effects.beat,
        .scenarioCategory = std::nullopt,
        .statusPhrase = "PRIMARY BUS FAULT",
        .effects = effects,
        .showTitle = true };
    const gfx::Rect panel { 10, 10, w, h };
    auto frame = [&] {
        widget->update(1.0 / 30, c);
        canvas.beginFrame(height, 1);
        widget->draw(canvas, panel, c);
        canvas.endFrame();
        image.flush();
    };
    for (int i = 0; i < 60; ++i)
        frame();
    for (auto _ : state)
        frame();
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h", "peak" });
    for (int peak : { 0, 1 }) {
        b->Args({ 480, 270, peak });
        b->Args({ 320, 200, peak });
        b->Args({ 948, 422, peak });
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(panelFrame, waveform, make<WaveformWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, bars, make<BarsWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, radar, make<RadarWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, statusGrid, make<StatusGridWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, cascadeBars, make<CascadeBarsWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, bitStream, make<BitStreamWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, schematic, make<SchematicWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, letterRing, make<LetterRingWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, gauge, make<GaugeWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, arrays, make<ArraysWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, scanMap, make<ScanMapWidget>)->Apply(sizes);

// The rail is narrow and tall, the banner a full-width strip: sizes they take
// on a 1920×1080 wall.
void railSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h", "peak" });
    for (int peak : { 0, 1 })
        b->Args({ 209, 422, peak });
    b->Unit(benchmark::kMicrosecond);
}
void bannerSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h", "peak" });
    for (int peak : { 0, 1 })
        b->Args({ 1900, 36, peak });
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(panelFrame, lcarsRail, make<LCARSRailWidget>)->Apply(railSizes);
BENCHMARK_CAPTURE(panelFrame, banner, make<BannerWidget>)->Apply(bannerSizes);
BENCHMARK_CAPTURE(panelFrame, circuitBoard, make<CircuitBoardWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, wireframe3D, make<Wireframe3DWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, hexRing, make<HexRingWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, dataStream, make<DataStreamWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, progressLadder, make<ProgressLadderWidget>)->Apply(sizes);
BENCHMARK_CAPTURE(panelFrame, ledGrid, make<LEDGridWidget>)->Apply(sizes);

// The widget's own work alone: update and draw into a canvas that records
// nothing, so the figure is not the rasteriser's.
class NullCanvas final : public gfx::Canvas {
public:
    void save() override { }
    void restore() override { }
    void translate(double, double) override { }
    void scale(double, double) override { }
    void concat(const gfx::AffineTransform&) override { }
    void setFillColor(gfx::Color) override { }
    void setStrokeColor(gfx::Color) override { }
    void fill(const gfx::Path& p) override { benchmark::DoNotOptimize(p.elements().data()); }
    void stroke(const gfx::Path& p) override { benchmark::DoNotOptimize(p.elements().data()); }
    void fillRect(const gfx::Rect&) override { }
    void clipToRect(const gfx::Rect&) override { }
    void clipToPath(const gfx::Path&) override { }
    void drawText(std::string_view, gfx::Point, const gfx::Font&, gfx::Color) override { }
    void drawText(std::string_view, const gfx::Rect&, const gfx::Font&, gfx::Color, gfx::TextAlign) override { }
    gfx::Size measureText(std::string_view t, const gfx::Font& f) override
    {
        return { 0.6 * f.size * static_cast<double>(t.size()), 1.2 * f.size };
    }
    gfx::FontMetrics metrics(const gfx::Font& f) override { return { f.size, 0.25 * f.size, 1.2 * f.size }; }
};

void panelLogic(benchmark::State& state, std::unique_ptr<WidgetRendering> (*factory)(RandomSource&))
{
    NullCanvas canvas;
    RandomSource random(7);
    auto widget = factory(random);
    RenderContext c { .time = 0,
        .theme = ThemePalette::palette(ThemeKind::cyanHUD),
        .urgency = UrgencyLevel::nominal,
        .focused = false,
        .scenarioProgress = 0,
        .bannerText = std::nullopt,
        .isPreview = false,
        .showPanelChrome = true,
        .terminalChrome = TerminalChromeStyle::filled,
        .scenarioBeat = std::nullopt,
        .scenarioCategory = std::nullopt,
        .statusPhrase = "",
        .effects = ScenarioEffects::idle(),
        .showTitle = true };
    const gfx::Rect panel { 10, 10, 480, 270 };
    for (auto _ : state) {
        widget->update(1.0 / 30, c);
        widget->draw(canvas, panel, c);
    }
}
BENCHMARK_CAPTURE(panelLogic, waveform, make<WaveformWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, bars, make<BarsWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, radar, make<RadarWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, statusGrid, make<StatusGridWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, cascadeBars, make<CascadeBarsWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, bitStream, make<BitStreamWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, schematic, make<SchematicWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, letterRing, make<LetterRingWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, gauge, make<GaugeWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, arrays, make<ArraysWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, scanMap, make<ScanMapWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, lcarsRail, make<LCARSRailWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, banner, make<BannerWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, circuitBoard, make<CircuitBoardWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, wireframe3D, make<Wireframe3DWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, hexRing, make<HexRingWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, dataStream, make<DataStreamWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, progressLadder, make<ProgressLadderWidget>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(panelLogic, ledGrid, make<LEDGridWidget>)->Unit(benchmark::kMicrosecond);

} // namespace
