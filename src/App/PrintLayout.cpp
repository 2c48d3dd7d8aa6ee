/*
 * Generates one wall layout from a seed and prints it as a line of JSON. The command fills in what
 * the options leave out, runs the layout generator once and hands the slots to the serialiser,
 * which keeps their order.
 */
#include "App/PrintLayout.hpp"

#include "App/JsonWriter.hpp"
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"

#include <ostream>

namespace glimmer {

std::string layoutJson(const std::vector<PanelSlot>& slots)
{
    std::string s;
    JsonWriter w(s);
    w.beginObject().key("slots").beginArray();
    for (const auto& slot : slots) {
        w.beginObject().key("kind").string(toString(slot.kind));
        w.key("gridR").integer(slot.gridR).key("gridC").integer(slot.gridC);
        w.key("gridRS").integer(slot.gridRS).key("gridCS").integer(slot.gridCS);
        w.key("frame").beginArray();
        w.number(slot.frame.x).number(slot.frame.y).number(slot.frame.width).number(slot.frame.height);
        w.endArray();
        w.key("focused").boolean(slot.focused).key("showTitle").boolean(slot.showTitle);
        w.endObject();
    }
    w.endArray().endObject();
    return s;
}

int runPrintLayout(const Options& o, std::ostream& out, std::ostream& err)
{
    if (!o.seed) {
        err << "glimmerdeck: --print-layout needs --seed N\n";
        return 2;
    }
    // A second input beside the layout seed: with no random seed given it seeds itself from the
    // system, so whatever the generator draws from it can differ between runs.
    RandomSource random = o.randomSeed ? RandomSource(*o.randomSeed) : RandomSource();
    // Width and height fall back separately: a width of 800 alone gives 800 by 1080.
    gfx::Rect area { 0, 0, double(o.width.value_or(1920)), double(o.height.value_or(1080)) };
    ThemePalette theme = ThemePalette::palette(o.theme.value_or(ThemeKind::lcars));
    auto slots = LayoutGenerator::generate(area, theme, o.focus, o.preview, *o.seed, random);
    out << layoutJson(slots) << "\n";
    return 0;
}

} // namespace glimmer
