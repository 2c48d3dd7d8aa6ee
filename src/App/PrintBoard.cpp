#include "App/PrintBoard.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace glimmer {

namespace {

    // Shortest text that reads back as the same double.
    void appendNumber(std::string& s, double v)
    {
        if (!std::isfinite(v)) {
            s += "null";
            return;
        }
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        s.append(buf, ec == std::errc {} ? end : buf);
    }

    void appendPoint(std::string& s, gfx::Point p)
    {
        s += "[";
        appendNumber(s, p.x);
        s += ",";
        appendNumber(s, p.y);
        s += "]";
    }

    void appendBool(std::string& s, bool b) { s += b ? "true" : "false"; }

    // Labels come from fixed lists of letters and digits; escaping keeps the
    // output valid JSON whatever they hold.
    void appendString(std::string& s, std::string_view text)
    {
        s += "\"";
        for (char ch : text) {
            if (ch == '"' || ch == '\\') {
                s += '\\';
                s += ch;
            } else if (static_cast<unsigned char>(ch) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(ch));
                s += buf;
            } else {
                s += ch;
            }
        }
        s += "\"";
    }

    template <typename T, typename F> void appendArray(std::string& s, std::string_view name, const T& items, F each)
    {
        s += "\"";
        s += name;
        s += "\":[";
        bool first = true;
        for (const auto& item : items) {
            if (!first)
                s += ",";
            first = false;
            s += "{";
            each(item);
            s += "}";
        }
        s += "]";
    }

} // namespace

std::string boardJson(const CircuitBoard& b)
{
    std::string s = "{";
    appendArray(s, "components", b.components, [&](const CircuitBoard::Component& c) {
        s += "\"kind\":";
        appendString(s, toString(c.kind));
        s += ",\"origin\":";
        appendPoint(s, c.origin);
        s += ",\"size\":";
        appendPoint(s, { c.size.width, c.size.height });
        s += ",\"pins\":" + std::to_string(c.pins);
        s += ",\"label\":";
        appendString(s, c.label);
        s += ",\"horizontal\":";
        appendBool(s, c.horizontal);
    });
    s += ",";
    appendArray(s, "traces", b.traces, [&](const CircuitBoard::Trace& t) {
        s += "\"points\":[";
        for (std::size_t i = 0; i < t.points.size(); ++i) {
            if (i)
                s += ",";
            appendPoint(s, t.points[i]);
        }
        s += "],\"width\":";
        appendNumber(s, t.width);
        s += ",\"powerRail\":";
        appendBool(s, t.powerRail);
    });
    s += ",";
    appendArray(s, "vias", b.vias, [&](const CircuitBoard::Via& v) {
        s += "\"pos\":";
        appendPoint(s, v.pos);
        s += ",\"size\":";
        appendNumber(s, v.size);
    });
    s += ",";
    appendArray(s, "pulses", b.pulses, [&](const CircuitBoard::Pulse& p) {
        s += "\"traceIndex\":" + std::to_string(p.traceIndex);
        s += ",\"t\":";
        appendNumber(s, p.t);
        s += ",\"speed\":";
        appendNumber(s, p.speed);
        s += ",\"hot\":";
        appendBool(s, p.hot);
    });
    s += ",\"faultIndex\":" + std::to_string(b.faultIndex) + "}";
    return s;
}

int runPrintBoard(const Options& o, std::ostream& out, std::ostream& err)
{
    if (!o.seed) {
        err << "glimmerdeck: --print-board needs --seed N\n";
        return 2;
    }
    CircuitBoard board;
    board.generate(*o.seed);
    out << boardJson(board) << "\n";
    return 0;
}

} // namespace glimmer
