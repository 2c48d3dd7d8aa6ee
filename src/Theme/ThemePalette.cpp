/*
 * Holds the built-in themes as literal tables and converts theme kinds to names and back. A name
 * parsed by themeKindFromString() yields the kind that palette() turns into a complete set of
 * colours and style flags. Both name functions share one table, while palette() builds its result
 * afresh on each call.
 */
#include "Theme/ThemePalette.hpp"

namespace glimmer {

using gfx::Color;

std::string_view toString(ThemeKind k)
{
    // The enum's value is the index, so a reordered or inserted ThemeKind needs the same change
    // here; phosphor is 2 and reads the third name.
    static constexpr std::string_view names[] { "lcars", "cyanHUD", "phosphor", "neonFUI" };
    return names[static_cast<int>(k)];
}

std::optional<ThemeKind> themeKindFromString(std::string_view s)
{
    for (auto k : allThemeKinds)
        if (toString(k) == s)
            return k;
    return std::nullopt;
}

// The values are positional and follow the field order of ThemePalette: kind, thirteen colours
// from background to glow, then scanlines, useLCARSChrome and monoFontPreferred. Swapping two
// colour fields in the struct would still compile but recolour every theme.
ThemePalette ThemePalette::palette(ThemeKind kind)
{
    switch (kind) {
    case ThemeKind::lcars:
        return { kind, Color::rgb(0.02, 0.02, 0.04), Color::rgb(0.15, 0.18, 0.35, 0.35), Color::rgb(0.95, 0.62, 0.18),
            Color::rgb(0.55, 0.72, 0.95), Color::rgb(0.72, 0.58, 0.9), Color::rgb(1, 0.78, 0.25),
            Color::rgb(0.95, 0.35, 0.25), Color::rgb(0.45, 0.85, 0.55), Color::white(), Color::white(0.75),
            Color::rgb(0.08, 0.1, 0.18, 0.85), Color::rgb(0.95, 0.62, 0.18, 0.9), Color::rgb(0.95, 0.62, 0.18, 0.35),
            false, true, false };
    case ThemeKind::cyanHUD:
        return { kind, Color::rgb(0.01, 0.04, 0.08), Color::rgb(0, 0.55, 0.65, 0.22), Color::rgb(0, 0.92, 1),
            Color::rgb(0.35, 0.75, 1), Color::rgb(1, 0.55, 0.15), Color::rgb(1, 0.75, 0.2), Color::rgb(1, 0.25, 0.3),
            Color::rgb(0.2, 1, 0.7), Color::rgb(0.75, 0.98, 1), Color::rgb(0.35, 0.7, 0.8),
            Color::rgb(0.02, 0.08, 0.12, 0.75), Color::rgb(0, 0.85, 0.95, 0.85), Color::rgb(0, 0.9, 1, 0.4), true,
            false, true };
    case ThemeKind::phosphor:
        return { kind, Color::rgb(0.015, 0.045, 0.015), Color::rgb(0.05, 0.28, 0.07, 0.22),
            Color::rgb(0.22, 0.95, 0.28), Color::rgb(0.12, 0.68, 0.18), Color::rgb(0.45, 1, 0.5),
            Color::rgb(0.35, 0.98, 0.4), Color::rgb(0.55, 1, 0.6), Color::rgb(0.28, 0.92, 0.35),
            Color::rgb(0.35, 0.98, 0.42), Color::rgb(0.1, 0.5, 0.15), Color::rgb(0.02, 0.07, 0.02, 0.8),
            Color::rgb(0.18, 0.78, 0.25, 0.85), Color::rgb(0.25, 0.95, 0.32, 0.35), true, false, true };
    // Leaves the switch for the return below it, which also gives a value outside the enumerators
    // a complete palette.
    case ThemeKind::neonFUI:
        break;
    }
    return { ThemeKind::neonFUI, Color::rgb(0.03, 0.02, 0.06), Color::rgb(0.4, 0.2, 0.6, 0.2), Color::rgb(0.2, 0.95, 1),
        Color::rgb(1, 0.3, 0.75), Color::rgb(0.95, 0.9, 0.2), Color::rgb(1, 0.55, 0.15), Color::rgb(1, 0.2, 0.45),
        Color::rgb(0.4, 1, 0.4), Color::white(), Color::white(0.65), Color::rgb(0.08, 0.05, 0.14, 0.8),
        Color::rgb(0.6, 0.35, 1, 0.85), Color::rgb(0.8, 0.3, 1, 0.35), false, false, false };
}

} // namespace glimmer
