#include "App/PrintLayout.hpp"

#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"

#include <charconv>
#include <cmath>
#include <ostream>

namespace glimmer {

namespace {

    // Shortest text that reads back as the same double, so frames compare
    // exactly across runs and machines.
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

} // namespace

std::string layoutJson(const std::vector<PanelSlot>& slots)
{
    std::string s = "{\"slots\":[";
    bool first = true;
    for (const auto& slot : slots) {
        if (!first)
            s += ",";
        first = false;
        s += "{\"kind\":\"";
        s += toString(slot.kind);
        s += "\",\"gridR\":" + std::to_string(slot.gridR);
        s += ",\"gridC\":" + std::to_string(slot.gridC);
        s += ",\"gridRS\":" + std::to_string(slot.gridRS);
        s += ",\"gridCS\":" + std::to_string(slot.gridCS);
        s += ",\"frame\":[";
        appendNumber(s, slot.frame.x);
        s += ",";
        appendNumber(s, slot.frame.y);
        s += ",";
        appendNumber(s, slot.frame.width);
        s += ",";
        appendNumber(s, slot.frame.height);
        s += "],\"focused\":";
        s += slot.focused ? "true" : "false";
        s += ",\"showTitle\":";
        s += slot.showTitle ? "true" : "false";
        s += "}";
    }
    s += "]}";
    return s;
}

int runPrintLayout(const Options& o, std::ostream& out, std::ostream& err)
{
    if (!o.seed) {
        err << "glimmerdeck: --print-layout needs --seed N\n";
        return 2;
    }
    RandomSource random = o.randomSeed ? RandomSource(*o.randomSeed) : RandomSource();
    gfx::Rect area { 0, 0, double(o.width.value_or(1920)), double(o.height.value_or(1080)) };
    ThemePalette theme = ThemePalette::palette(o.theme.value_or(ThemeKind::lcars));
    auto slots = LayoutGenerator::generate(area, theme, o.focus, o.preview, *o.seed, random);
    out << layoutJson(slots) << "\n";
    return 0;
}

} // namespace glimmer
