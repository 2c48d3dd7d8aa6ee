#include "Engine/RandomSource.hpp"
#include "Engine/WidgetProtocol.hpp"
#include "Widgets/PlainPanelWidget.hpp"

namespace glimmer::WidgetFactory {

std::unique_ptr<WidgetRendering> make(WidgetKind kind, RandomSource& /*random*/)
{
    switch (kind) {
    default:
        break;
    }
    return std::make_unique<PlainPanelWidget>(kind);
}

} // namespace glimmer::WidgetFactory
