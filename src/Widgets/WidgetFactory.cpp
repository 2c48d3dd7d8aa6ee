#include "Engine/RandomSource.hpp"
#include "Engine/WidgetProtocol.hpp"
#include "Widgets/BarsWidget.hpp"
#include "Widgets/CircuitBoard/CircuitBoardWidget.hpp"
#include "Widgets/PlainPanelWidget.hpp"
#include "Widgets/RadarWidget.hpp"
#include "Widgets/StatusGridWidget.hpp"
#include "Widgets/TerminalWidget.hpp"
#include "Widgets/WaveformWidget.hpp"

namespace glimmer::WidgetFactory {

std::unique_ptr<WidgetRendering> make(WidgetKind kind, RandomSource& random)
{
    switch (kind) {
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
    case WidgetKind::circuitBoard:
        return std::make_unique<CircuitBoardWidget>(random);
    default:
        break;
    }
    return std::make_unique<PlainPanelWidget>(kind);
}

} // namespace glimmer::WidgetFactory
