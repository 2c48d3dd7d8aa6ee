/*
 * Checks a widget factory against a hand-written table that pairs widget kinds with concrete
 * classes. One loop builds a widget per row, compares its dynamic type and the kind it reports
 * with that row, and collects both in sets. The set sizes then show that neither a kind nor a
 * class occurs twice, which the row-by-row checks alone would not notice.
 */
#include "Common/RandomSource.hpp"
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
#include "Widgets/TerminalWidget.hpp"
#include "Widgets/WaveformWidget.hpp"
#include "Widgets/WidgetFactory.hpp"
#include "Widgets/Wireframe3DWidget.hpp"

#include <gtest/gtest.h>

#include <set>
#include <typeindex>

using namespace glimmer;

TEST(WidgetFactory, EveryKindMakesItsOwnClass)
{
    struct Row {
        WidgetKind kind;
        // A type_info can be neither copied nor ordered with <, so the wrapper is what lets a type
        // sit in a row and in a std::set.
        std::type_index type;
    };
    const Row rows[] = {
        { WidgetKind::waveform, typeid(WaveformWidget) },
        { WidgetKind::bars, typeid(BarsWidget) },
        { WidgetKind::radar, typeid(RadarWidget) },
        { WidgetKind::statusGrid, typeid(StatusGridWidget) },
        { WidgetKind::terminal, typeid(TerminalWidget) },
        { WidgetKind::gauge, typeid(GaugeWidget) },
        { WidgetKind::arrays, typeid(ArraysWidget) },
        { WidgetKind::scanMap, typeid(ScanMapWidget) },
        { WidgetKind::lcarsRail, typeid(LCARSRailWidget) },
        { WidgetKind::banner, typeid(BannerWidget) },
        { WidgetKind::wireframe3D, typeid(Wireframe3DWidget) },
        { WidgetKind::hexRing, typeid(HexRingWidget) },
        { WidgetKind::dataStream, typeid(DataStreamWidget) },
        { WidgetKind::schematic, typeid(SchematicWidget) },
        { WidgetKind::circuitBoard, typeid(CircuitBoardWidget) },
        { WidgetKind::progressLadder, typeid(ProgressLadderWidget) },
        { WidgetKind::letterRing, typeid(LetterRingWidget) },
        { WidgetKind::ledGrid, typeid(LEDGridWidget) },
        { WidgetKind::cascadeBars, typeid(CascadeBarsWidget) },
        { WidgetKind::bitStream, typeid(BitStreamWidget) },
    };
    // Stops the test when a kind is added to the list without a row here.
    ASSERT_EQ(std::size(rows), allWidgetKinds.size());
    RandomSource random(1);
    std::set<WidgetKind> kinds;
    std::set<std::type_index> types;
    for (const auto& row : rows) {
        auto widget = WidgetFactory::make(row.kind, random);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(widget, nullptr) << toString(row.kind);
        // typeid gives the dynamic class for a reference to a polymorphic object; applied to the
        // pointer itself it would give the pointer's type.
        const WidgetRendering& w = *widget;
        EXPECT_EQ(std::type_index(typeid(w)), row.type) << toString(row.kind);
        EXPECT_EQ(w.kind(), row.kind) << toString(row.kind);
        kinds.insert(row.kind);
        types.insert(typeid(w));
    }
    // A repeated kind would shrink the set: 20 rows with one duplicate leave 19 entries.
    EXPECT_EQ(kinds.size(), allWidgetKinds.size());
    EXPECT_EQ(types.size(), allWidgetKinds.size());
}
