#pragma once

#include "Common/WidgetKind.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <memory>

namespace glimmer {

class RandomSource;

namespace WidgetFactory {
    // A new widget for the kind. Widgets draw their randomness from `random`,
    // which must outlive them.
    std::unique_ptr<WidgetRendering> make(WidgetKind kind, RandomSource& random);
}

} // namespace glimmer
