/*
 * Measures what the terminal costs while it types and while it is idle, once inside the whole wall
 * and once as a panel alone. Both benchmarks first push lines from feedLines() through the
 * terminal, untimed, to fill its history, then time update and draw. New text is handed over only
 * when nothing is queued or being typed, so the typing case keeps one batch in hand and never
 * builds a backlog.
 */
#include "App/HeadlessFrame.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/TerminalWidget.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

using namespace glimmer;

namespace {

// Story-like lines, every other one needing shaping (em dash, arrow).
std::vector<std::vector<std::string>> feedLines()
{
    // Gives 64 batches of one line each: an even i adds two plain ASCII lines, an odd i two with a
    // character outside ASCII, so i = 3 ends with "DRIFT → 0.83".
    std::vector<std::vector<std::string>> out;
    for (int i = 0; i < 32; ++i) {
        std::string n = std::to_string(i);
        out.push_back({ i % 2 ? "> GRID 7B OVERLOAD \u2014 SHEDDING LOAD " + n : "> REROUTING VIA PWR_BUS " + n });
        out.push_back({ i % 2 ? "> BUS VOLTAGE DRIFT \u2192 0.8" + n : "> HEARTBEAT 04:12:55:" + n });
    }
    return out;
}

// Keeps the terminal typing: a new line whenever the last one is committed.
struct Feeder {
    std::vector<std::vector<std::string>> lines = feedLines();
    // Index of the batch to hand over next; it wraps from 63 to 0, so the feed never runs dry.
    std::size_t next = 0;
    void feed(TerminalWidget& t, AnimationEngine& engine)
    {
        if (t.pendingQueue().empty() && !t.currentTypingText()) {
            engine.ingestLogs(lines[next]);
            next = (next + 1) % lines.size();
        }
    }
};

// The whole frame, tick and draw, with the terminal typing (range 2 = 1) or
// idle with a full history (range 2 = 0).
void wholeFrameTerminal(benchmark::State& state)
{
    setenv("XDG_CONFIG_HOME", "/tmp/glimmerdeck-bench", 1);
    Options o;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    o.randomSeed = 7;
    o.seed = 0x5eed;
    o.theme = ThemeKind::cyanHUD;
    HeadlessFrame frame(o);
    HeadlessRun& run = frame.run;
    AnimationEngine& engine = run.view->engine();
    // The cast is to a reference, so a widget of another type throws here instead of being
    // measured.
    auto& terminal = dynamic_cast<TerminalWidget&>(engine.widget(WidgetKind::terminal));
    Feeder feeder;
    bool typing = state.range(2) != 0;
    // Fill the history, then settle.
    for (int i = 0; i < 3000 && terminal.lines().size() < TerminalWidget::maxLines; ++i) {
        feeder.feed(terminal, engine);
        run.step();
    }
    // No feeding during these 60 steps, so a line still being typed can run on before timing
    // starts.
    for (int i = 0; i < 60; ++i)
        run.step();
    for (auto _ : state) {
        if (typing)
            feeder.feed(terminal, engine);
        frame.stepAndDraw();
    }
    // Read once after the last iteration: 1 if a slot then holds the terminal, 0 if not, which
    // tells whether the figure is likely to include drawing it.
    state.counters["onScreen"] = std::any_of(engine.slots().begin(), engine.slots().end(),
        [](const PanelSlot& s) { return s.kind == WidgetKind::terminal; });
}
BENCHMARK(wholeFrameTerminal)
    ->Args({ 1920, 1080, 0 })
    ->Args({ 1920, 1080, 1 })
    ->Args({ 3840, 2160, 0 })
    ->Args({ 3840, 2160, 1 })
    ->Unit(benchmark::kMillisecond);

// The terminal panel alone, 640 x 480 with 48 lines of history: typing
// (range 0 = 1) or idle.
void terminalPanel(benchmark::State& state)
{
    RandomSource random(3);
    TerminalWidget terminal(random);
    const testing_support::WidgetContexts contexts(ThemeKind::phosphor, "MONITORING");
    const RenderContext context = contexts.ambient({ .urgency = UrgencyLevel::critical });
    auto lines = feedLines();
    std::size_t next = 0;
    auto feed = [&] {
        if (terminal.pendingQueue().empty() && !terminal.currentTypingText()) {
            terminal.ingestLogs(lines[next], UrgencyLevel::critical);
            next = (next + 1) % lines.size();
        }
    };
    // Has no step limit, so it relies on update() turning typed text into finished lines. Nothing
    // is drawn until the history is full.
    while (terminal.lines().size() < TerminalWidget::maxLines) {
        feed();
        terminal.update(1.0 / 30, context);
    }
    bool typing = state.range(0) != 0;
    gfx::ImageCanvas picture(640, 480);
    for (auto _ : state) {
        if (typing)
            feed();
        // The idle case still updates and draws every iteration; only the feeding differs.
        terminal.update(1.0 / 30, context);
        picture.beginFrame();
        terminal.draw(picture.canvas, { 0, 0, 640, 480 }, context);
        picture.endFrame();
    }
}
BENCHMARK(terminalPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}
