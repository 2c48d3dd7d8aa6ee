#include "App/Trace.hpp"

#include "App/Cli.hpp"
#include "App/HeadlessRun.hpp"

#include <charconv>
#include <cstdio>
#include <ostream>

namespace glimmer {

namespace {

    void appendNumber(std::string& out, double value)
    {
        char buf[32];
        auto result = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, result.ptr);
    }

    void appendString(std::string& out, std::string_view text)
    {
        out.push_back('"');
        appendJsonEscaped(out, text);
        out.push_back('"');
    }

} // namespace

void appendJsonEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out.push_back(c);
            }
        }
    }
}

void TraceRecorder::logLines(const std::vector<std::string>& lines, UrgencyLevel urgency)
{
    for (const auto& line : lines) {
        std::string e = "\"event\":\"log\",\"text\":";
        appendString(e, line);
        e += ",\"urgency\":";
        appendString(e, toString(urgency));
        m_events.push_back(std::move(e));
    }
}

void TraceRecorder::layoutMade(std::uint64_t seed, const std::vector<PanelSlot>& slots)
{
    std::string e = "\"event\":\"layout\",\"seed\":" + std::to_string(seed)
        + ",\"slots\":" + std::to_string(slots.size()) + ",\"kinds\":[";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i)
            e.push_back(',');
        appendString(e, toString(slots[i].kind));
    }
    e.push_back(']');
    m_events.push_back(std::move(e));
}

void TraceRecorder::themeChosen(ThemeKind kind)
{
    std::string e = "\"event\":\"theme\",\"theme\":";
    appendString(e, toString(kind));
    m_events.push_back(std::move(e));
}

void TraceRecorder::storyStarted(const ActiveScenario& run)
{
    std::string e = "\"event\":\"story\",\"id\":";
    appendString(e, run.definition.id);
    e += ",\"severity\":";
    appendString(e, toString(run.severity));
    e += ",\"durations\":[";
    for (std::size_t i = 0; i < run.definition.beatDurations.size(); ++i) {
        if (i)
            e.push_back(',');
        appendNumber(e, run.definition.beatDurations[i]);
    }
    e += "],\"codeTyping\":";
    e += run.codeTyping ? "true" : "false";
    e += ",\"affectedBarIndex\":" + std::to_string(run.affectedBarIndex);
    m_events.push_back(std::move(e));
}

void TraceRecorder::beatChanged(ScenarioBeat beat)
{
    std::string e = "\"event\":\"beat\",\"beat\":";
    appendString(e, toString(beat));
    m_events.push_back(std::move(e));
}

void TraceRecorder::storyEnded() { m_events.emplace_back("\"event\":\"ambient\""); }

bool TraceRecorder::flush(std::ostream& out, double time)
{
    if (m_events.empty())
        return false;
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "{\"t\":%.6f,", time);
    for (const auto& e : m_events) {
        m_line.assign(stamp);
        m_line += e;
        m_line += "}\n";
        out << m_line;
    }
    m_events.clear();
    return true;
}

int runTrace(const Options& o, std::ostream& out, std::ostream& err)
{
    TraceRecorder recorder;
    HeadlessRun run(o, &recorder);
    AnimationEngine& engine = run.view->engine();
    engine.director().setObserver(&recorder);
    // Each frame's lines go out as they are made, so a reader that stops
    // reading (`| head`) stops the run at the first line it cannot take.
    auto written = [&](double time) {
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
