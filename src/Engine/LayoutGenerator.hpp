#pragma once

#include "Engine/PanelSlot.hpp"
#include "Engine/ScenarioTypes.hpp"
#include "Gfx/Geometry.hpp"
#include "Theme/ThemePalette.hpp"

#include <cstdint>
#include <vector>

namespace glimmer {

class RandomSource;

namespace LayoutGenerator {

// The wall for an area: a pure function of the seed, the area, the theme's
// LCARS flag, the preview flag and the focus set. Only the title flags come
// from `random`.
std::vector<PanelSlot> generate(const gfx::Rect& in, const ThemePalette& theme, const FocusSet& focus, bool isPreview,
    std::uint64_t seed, RandomSource& random);

bool isFocused(WidgetKind kind, const FocusSet& focus);

} // namespace LayoutGenerator
} // namespace glimmer
