/*
 * Turns a widget kind into a newly built widget, handed over as its base type so that callers need
 * not know the concrete classes. The caller owns the result, and all widgets made from one random
 * source share its sequence.
 */
#include "Widgets/WidgetFactory.hpp"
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
#include "Widgets/Wireframe3DWidget.hpp"

#include <cstdlib>

// Every kind has its own widget: a kind added without one stops the build
// here rather than showing an empty panel.
#pragma GCC diagnostic error "-Wswitch"

namespace glimmer::WidgetFactory {

// Building a widget may already take numbers from the source, so the order in which kinds are made
// can change what later widgets get from the same seed.
std::unique_ptr<WidgetRendering> make(WidgetKind kind, RandomSource& random)
{
    switch (kind) {
    // This constructor ignores the source; it is passed so that every case has the same form.
    case WidgetKind::waveform:
        return std::make_unique<WaveformWidget>(random);
    case WidgetKind::bars:
        return std::make_unique<BarsWidget>(random);
    case WidgetKind::radar:
        return std::make_unique<RadarWidget>(random);
    case WidgetKind::statusGrid:
        return std::make_unique<StatusGridWidget>(random);
    case WidgetKind::terminal:
        return std::make_unique<TerminalWidget>(random);
    case WidgetKind::schematic:
        return std::make_unique<SchematicWidget>(random);
    case WidgetKind::letterRing:
        return std::make_unique<LetterRingWidget>(random);
    case WidgetKind::cascadeBars:
        return std::make_unique<CascadeBarsWidget>(random);
    case WidgetKind::bitStream:
        return std::make_unique<BitStreamWidget>(random);
    case WidgetKind::gauge:
        return std::make_unique<GaugeWidget>(random);
    case WidgetKind::arrays:
        return std::make_unique<ArraysWidget>(random);
    case WidgetKind::scanMap:
        return std::make_unique<ScanMapWidget>(random);
    case WidgetKind::lcarsRail:
        return std::make_unique<LCARSRailWidget>(random);
    case WidgetKind::banner:
        return std::make_unique<BannerWidget>(random);
    case WidgetKind::circuitBoard:
        return std::make_unique<CircuitBoardWidget>(random);
    // This one takes a number while being built, for its first change of rotation, and keeps a
    // reference to the source for later ones.
    case WidgetKind::wireframe3D:
        return std::make_unique<Wireframe3DWidget>(random);
    case WidgetKind::hexRing:
        return std::make_unique<HexRingWidget>(random);
    case WidgetKind::dataStream:
        return std::make_unique<DataStreamWidget>(random);
    case WidgetKind::progressLadder:
        return std::make_unique<ProgressLadderWidget>(random);
    case WidgetKind::ledGrid:
        return std::make_unique<LEDGridWidget>(random);
    }
    // Only a value cast from outside the enumeration gets here.
    std::abort();
}

} // namespace glimmer::WidgetFactory
