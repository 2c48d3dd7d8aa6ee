/*
 * Pins the four colour themes: their names, their style flags, a sample of their colours and the
 * colour for each urgency level. Each test asks for a palette by kind and compares its fields with
 * fixed values or with one another.
 */
#include "Theme/ThemePalette.hpp"

#include <gtest/gtest.h>

using namespace glimmer;
using gfx::Color;

TEST(ThemeKind, ParsesExactNamesOnly)
{
    for (auto k : allThemeKinds)
        EXPECT_EQ(themeKindFromString(toString(k)), k);
    // Parsing ignores neither case nor spaces, so a leading or trailing blank is enough to reject
    // a name.
    for (const char* bad : { "Phosphor", "LCARS", "cyanhud", "", " neonFUI", "phosphor " })
        EXPECT_FALSE(themeKindFromString(bad).has_value()) << bad;
}

TEST(ThemePalette, FlagsPerTheme)
{
    struct Row {
        ThemeKind kind;
        bool scanlines, lcars, mono;
    };
    // In these rows scanlines and the monospaced font go together, and just lcars uses its own
    // chrome.
    for (auto row : { Row { ThemeKind::lcars, false, true, false }, Row { ThemeKind::cyanHUD, true, false, true },
             Row { ThemeKind::phosphor, true, false, true }, Row { ThemeKind::neonFUI, false, false, false } }) {
        auto p = ThemePalette::palette(row.kind);
        EXPECT_EQ(p.kind, row.kind);
        EXPECT_EQ(p.scanlines, row.scanlines) << toString(row.kind);
        EXPECT_EQ(p.useLCARSChrome, row.lcars) << toString(row.kind);
        EXPECT_EQ(p.monoFontPreferred, row.mono) << toString(row.kind);
        // A second request must give an equal palette, so nothing may vary between calls.
        EXPECT_EQ(p, ThemePalette::palette(row.kind));
    }
}

TEST(ThemePalette, TableColours)
{
    auto lcars = ThemePalette::palette(ThemeKind::lcars);
    EXPECT_EQ(lcars.background, Color::rgb(0.02, 0.02, 0.04, 1));
    EXPECT_EQ(lcars.text, Color::rgb(1, 1, 1, 1));
    EXPECT_EQ(lcars.mutedText, Color::rgb(0.75, 0.75, 0.75, 1));
    EXPECT_EQ(lcars.glow, Color::rgb(0.95, 0.62, 0.18, 0.35));
    auto cyan = ThemePalette::palette(ThemeKind::cyanHUD);
    EXPECT_EQ(cyan.grid, Color::rgb(0, 0.55, 0.65, 0.22));
    EXPECT_EQ(cyan.panelFill, Color::rgb(0.02, 0.08, 0.12, 0.75));
    auto phosphor = ThemePalette::palette(ThemeKind::phosphor);
    // Danger is a light green here, not a red, so it stays within the theme's single hue.
    EXPECT_EQ(phosphor.danger, Color::rgb(0.55, 1, 0.6, 1));
    EXPECT_EQ(phosphor.mutedText, Color::rgb(0.1, 0.5, 0.15, 1));
    auto neon = ThemePalette::palette(ThemeKind::neonFUI);
    EXPECT_EQ(neon.secondary, Color::rgb(1, 0.3, 0.75, 1));
    EXPECT_EQ(neon.mutedText, Color::rgb(0.65, 0.65, 0.65, 1));
    EXPECT_EQ(neon.panelStroke, Color::rgb(0.6, 0.35, 1, 0.85));
}

TEST(ThemePalette, UrgencyColours)
{
    // Compares with the palette's own fields instead of fixed colours, so a theme can be
    // recoloured without touching this test.
    for (auto k : allThemeKinds) {
        auto p = ThemePalette::palette(k);
        EXPECT_EQ(p.urgencyColor(UrgencyLevel::nominal), p.primary);
        EXPECT_EQ(p.urgencyColor(UrgencyLevel::elevated), p.warning);
        EXPECT_EQ(p.urgencyColor(UrgencyLevel::critical), p.danger);
        EXPECT_EQ(p.urgencyColor(UrgencyLevel::resolved), p.success);
    }
}
