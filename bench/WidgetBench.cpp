/*
 * Times widgets one at a time in two ways: panelFrame draws through Cairo into an image,
 * panelLogic into a canvas that draws nothing, so setting the two side by side shows how much of a
 * widget's cost is rasterising. Both take a factory, make<W>, and handle the widget only through
 * WidgetRendering, which lets one function serve all the registrations below. The random source
 * has a fixed seed and the time step is a constant 1/30 s, so runs start alike. A new widget needs
 * a line in each of the two registration lists.
 */
#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Support/NullCanvas.hpp"
#include "Support/WidgetContexts.hpp"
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

// Each instance has the same signature whatever W is, so its address fits the factory parameter of
// both benchmarks. W must be constructible from a RandomSource reference.
template <typename W> std::unique_ptr<WidgetRendering> make(RandomSource& r) { return std::make_unique<W>(r); }

// One panel's update and draw per iteration, through Cairo, at sizes panels
// take on a 1920×1080 wall, from one grid cell to the widest two-by-two
// (range 0, 1). Range 2 picks ambient (0) or an involved critical peak (1).
void panelFrame(benchmark::State& state, std::unique_ptr<WidgetRendering> (*factory)(RandomSource&))
{
    const double w = static_cast<double>(state.range(0)), h = static_cast<double>(state.range(1));
    const bool peak = state.range(2) != 0;
    gfx::ImageCanvas picture(static_cast<int>(w) + 20, static_cast<int>(h) + 20);
    // Declared before the widget and so destroyed after it, which keeps the source alive for a
    // widget that holds on to the reference it was given.
    RandomSource random(7);
    auto widget = factory(random);

    testing_support::WidgetContexts contexts(ThemeKind::cyanHUD, "PRIMARY BUS FAULT");
    // The effects are taken for every widget kind except the three listed. They are prepared in
    // the ambient case too, but used only at the peak.
    ScenarioEffects story = testing_support::storyEffects(ScenarioCategory::alert, ScenarioBeat::peak,
        testing_support::everyKindBut({ WidgetKind::terminal, WidgetKind::wireframe3D, WidgetKind::hexRing }));
    // Must be set before the context is built from the story below.
    story.affectedBarIndex = 9;
    // Only the chosen branch is evaluated, so keep() runs for the peak alone. The context is made
    // once and stays the same through warm-up and timing; what changes from frame to frame is the
    // widget's own state.
    const RenderContext c = peak ? contexts.context(contexts.keep(story),
                                { .urgency = UrgencyLevel::critical, .focused = true, .showPanelChrome = true })
                                 : contexts.ambient({ .showPanelChrome = true });
    const gfx::Rect panel { 10, 10, w, h };
    // One step shared by warm-up and timing, so both do exactly the same work. The update comes
    // first, so the draw shows the state just reached.
    auto frame = [&] {
        widget->update(1.0 / 30, c);
        picture.beginFrame();
        widget->draw(picture.canvas, panel, c);
        picture.endFrame();
    };
    // Sixty untimed frames, two seconds of widget time at 1/30 s each, so work done only on the
    // first frames falls outside the figure.
    for (int i = 0; i < 60; ++i)
        frame();
    for (auto _ : state)
        frame();
}

// Three sizes, each ambient and at the peak, make six runs per widget. The argument order must
// match the ranges panelFrame reads: width, height, peak. The names appear in the results, as in
// panelFrame/waveform/w:480/h:270/peak:0.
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
    // One size, ambient and at the peak: two runs, each on an image of 229 by 442.
    for (int peak : { 0, 1 })
        b->Args({ 209, 422, peak });
    b->Unit(benchmark::kMicrosecond);
}
void bannerSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "w", "h", "peak" });
    // With the margin of 10 on either side, the 1900 wide strip gives an image of 1920 by 56.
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

// The widget's own work alone: update and draw into a canvas that draws
// nothing, so the figure is not the rasteriser's.
void panelLogic(benchmark::State& state, std::unique_ptr<WidgetRendering> (*factory)(RandomSource&))
{
    // Stands in for the Cairo canvas, so there is no image to size and no frame to begin or end.
    testing_support::NullCanvas canvas;
    RandomSource random(7);
    auto widget = factory(random);
    const testing_support::WidgetContexts contexts(ThemeKind::cyanHUD);
    const RenderContext c = contexts.ambient({ .showPanelChrome = true });
    // The size is fixed at 480 by 270 and the context is ambient, so these figures compare with
    // the panelFrame runs of that size at peak 0.
    const gfx::Rect panel { 10, 10, 480, 270 };
    // There is no warm-up here: the widget's very first update and draw are timed along with the
    // rest.
    for (auto _ : state) {
        widget->update(1.0 / 30, c);
        widget->draw(canvas, panel, c);
    }
    // Using the canvas's count after the loop gives the drawing calls a visible result, so the
    // optimiser has less room to drop them.
    benchmark::DoNotOptimize(canvas.pathElements());
}
// The same widgets as the panelFrame list, without size arguments: one run each, the rail and the
// banner included, all on the 480 by 270 panel.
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
