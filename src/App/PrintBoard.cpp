/*
 * Turns a seeded circuit board into one line of JSON on the command's output. The command insists
 * on a seed, fills a fresh board from it and passes the board to the serialiser, which writes
 * through a single JsonWriter into one string. Components, traces, vias and pulses go through a
 * shared array helper.
 */
#include "App/PrintBoard.hpp"

#include "App/JsonWriter.hpp"

#include <ostream>

namespace glimmer {

namespace {

    void point(JsonWriter& w, double x, double y) { w.beginArray().number(x).number(y).endArray(); }

    // The helper writes the brackets and each item's braces, so `each` supplies only key and value
    // pairs and must close every array it opens before it returns.
    template <typename T, typename F> void array(JsonWriter& w, std::string_view name, const T& items, F each)
    {
        w.key(name).beginArray();
        for (const auto& item : items) {
            w.beginObject();
            each(item);
            w.endObject();
        }
        w.endArray();
    }

} // namespace

std::string boardJson(const CircuitBoard& b)
{
    std::string s;
    JsonWriter w(s);
    w.beginObject();
    array(w, "components", b.components, [&](const CircuitBoard::Component& c) {
        w.key("kind").string(toString(c.kind));
        w.key("origin");
        point(w, c.origin.x, c.origin.y);
        w.key("size");
        point(w, c.size.width, c.size.height);
        w.key("pins").integer(c.pins).key("label").string(c.label).key("horizontal").boolean(c.horizontal);
    });
    array(w, "traces", b.traces, [&](const CircuitBoard::Trace& t) {
        w.key("points").beginArray();
        for (const auto& p : t.points)
            point(w, p.x, p.y);
        w.endArray();
        w.key("width").number(t.width).key("powerRail").boolean(t.powerRail);
    });
    array(w, "vias", b.vias, [&](const CircuitBoard::Via& v) {
        w.key("pos");
        point(w, v.pos.x, v.pos.y);
        w.key("size").number(v.size);
    });
    array(w, "pulses", b.pulses, [&](const CircuitBoard::Pulse& p) {
        w.key("traceIndex").integer(p.traceIndex).key("t").number(p.t).key("speed").number(p.speed);
        w.key("hot").boolean(p.hot);
    });
    w.key("faultIndex").integer(b.faultIndex).endObject();
    return s;
}

int runPrintBoard(const Options& o, std::ostream& out, std::ostream& err)
{
    // Checked before the seed is dereferenced below; without one, only err gets text and the exit
    // code is 2.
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
