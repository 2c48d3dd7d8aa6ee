#include "Engine/LayoutGenerator.hpp"

#include "Engine/RandomSource.hpp"

namespace glimmer::LayoutGenerator {

bool isFocused(WidgetKind kind, const FocusSet& focus)
{
    auto f = focusCounterpart(kind);
    return f && focus.contains(*f);
}

// The seeded wall arrives with the layout work; until then the wall is bare.
std::vector<PanelSlot> generate(const gfx::Rect&, const ThemePalette&, const FocusSet&, bool, std::uint64_t,
    RandomSource&)
{
    return {};
}

} // namespace glimmer::LayoutGenerator
