/*
 * Defines the themes and the value type that carries one theme's colours and style flags.
 * palette() fills it from a kind, and urgencyColor() then picks among the colours already stored,
 * so it needs no further look at the kind.
 */
#pragma once

#include "Common/SharedEnums.hpp"
#include "Gfx/Color.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace glimmer {

// The values index the names table behind toString(), so they must stay contiguous from 0.
enum class ThemeKind : int { lcars = 0, cyanHUD = 1, phosphor = 2, neonFUI = 3 };

// themeKindFromString() searches this list; a kind left out of it could not be parsed.
inline constexpr std::array allThemeKinds { ThemeKind::lcars, ThemeKind::cyanHUD, ThemeKind::phosphor,
    ThemeKind::neonFUI };

std::string_view toString(ThemeKind k);
// Exact match only: "Phosphor" is not a theme.
std::optional<ThemeKind> themeKindFromString(std::string_view s);

struct ThemePalette {
    ThemeKind kind = ThemeKind::lcars;
    gfx::Color background;
    gfx::Color grid;
    gfx::Color primary;
    gfx::Color secondary;
    gfx::Color accent;
    gfx::Color warning;
    gfx::Color danger;
    gfx::Color success;
    gfx::Color text;
    gfx::Color mutedText;
    gfx::Color panelFill;
    gfx::Color panelStroke;
    gfx::Color glow;
    bool scanlines = false;
    bool useLCARSChrome = false;
    bool monoFontPreferred = false;

    static ThemePalette palette(ThemeKind kind);

    gfx::Color urgencyColor(UrgencyLevel u) const
    {
        // Nominal breaks out to share the primary colour with any value that has no case.
        switch (u) {
        case UrgencyLevel::elevated:
            return warning;
        case UrgencyLevel::critical:
            return danger;
        case UrgencyLevel::resolved:
            return success;
        case UrgencyLevel::nominal:
            break;
        }
        return primary;
    }

    // Compares the kind, the colours and the flags member by member.
    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

} // namespace glimmer
