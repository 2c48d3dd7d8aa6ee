/*
 * Runs the engine without a display and prints what happens as JSON lines. The recorder is called
 * by the engine and the director during a step and stores each event without a time. The run loop
 * flushes once after construction and once after each step, so the events of one step share one
 * time and keep the order in which they came.
 */
#include "App/Trace.hpp"

#include "App/Cli.hpp"
#include "App/HeadlessRun.hpp"
#include "App/JsonWriter.hpp"

#include <cstdio>
#include <ostream>

namespace glimmer {

void TraceRecorder::logLines(const std::vector<std::string>& lines, UrgencyLevel urgency)
{
    for (const auto& line : lines) {
        std::string e;
        // Each line becomes an event of its own, so a batch of three log lines gives three output
        // lines with the same urgency.
        JsonWriter::membersOf(e).key("event").string("log").key("text").string(line).key("urgency").string(
            toString(urgency));
        m_events.push_back(std::move(e));
    }
}

void TraceRecorder::layoutMade(std::uint64_t seed, const std::vector<PanelSlot>& slots)
{
    std::string e;
    JsonWriter w = JsonWriter::membersOf(e);
    w.key("event").string("layout").key("seed").integer(seed).key("slots").integer(slots.size());
    w.key("kinds").beginArray();
    for (const auto& slot : slots)
        w.string(toString(slot.kind));
    w.endArray();
    m_events.push_back(std::move(e));
}

void TraceRecorder::themeChosen(ThemeKind kind)
{
    std::string e;
    JsonWriter::membersOf(e).key("event").string("theme").key("theme").string(toString(kind));
    m_events.push_back(std::move(e));
}

void TraceRecorder::storyStarted(const ActiveScenario& run)
{
    std::string e;
    JsonWriter w = JsonWriter::membersOf(e);
    w.key("event").string("story").key("id").string(run.definition.id);
    w.key("severity").string(toString(run.severity));
    w.key("durations").beginArray();
    for (double d : run.definition.beatDurations)
        w.number(d);
    w.endArray();
    w.key("codeTyping").boolean(run.codeTyping).key("affectedBarIndex").integer(run.affectedBarIndex);
    m_events.push_back(std::move(e));
}

void TraceRecorder::beatChanged(ScenarioBeat beat)
{
    std::string e;
    JsonWriter::membersOf(e).key("event").string("beat").key("beat").string(toString(beat));
    m_events.push_back(std::move(e));
}

void TraceRecorder::storyEnded()
{
    std::string e;
    JsonWriter::membersOf(e).key("event").string("ambient");
    m_events.push_back(std::move(e));
}

bool TraceRecorder::flush(std::ostream& out, double time)
{
    // The result lets the caller skip checking the output after a frame in which nothing happened.
    if (m_events.empty())
        return false;
    for (const auto& e : m_events) {
        m_line.clear();
        JsonWriter(m_line).beginObject().key("t").fixed(time, 6).members(e).endObject();
        m_line.push_back('\n');
        out << m_line;
    }
    // Without this the next flush would print the same events again under a later time.
    m_events.clear();
    return true;
}

int runTrace(const Options& o, std::ostream& out, std::ostream& err)
{
    TraceRecorder recorder;
    // The recorder goes in at construction because the engine reports its start theme from its
    // constructor; the director gets it just after. Declared first, the recorder also outlives the
    // run that points to it.
    HeadlessRun run(o, &recorder);
    AnimationEngine& engine = run.view->engine();
    engine.director().setObserver(&recorder);
    // Each frame's lines go out as they are made, so a reader that stops
    // reading (`| head`) stops the run at the first line it cannot take.
    auto written = [&](double time) {
        // The output is checked only after something was written; a failed check falls through to
        // the message and ends the run with code 1.
        if (!recorder.flush(out, time) || outputWritten(out, err))
            return true;
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%.3f", time);
        err << "glimmerdeck: the trace stopped at " << stamp << " s of engine time\n";
        return false;
    };
    // The start theme and the first layout come before any frame.
    if (!written(0))
        return 1;

    long frames = HeadlessRun::framesFor(o.duration.value_or(600.0));
    for (long i = 0; i < frames; ++i) {
        run.step();
        if (!written(engine.time()))
            return 1;
    }
    return 0;
}

} // namespace glimmer
