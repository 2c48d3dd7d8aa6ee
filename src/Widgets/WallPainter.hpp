#pragma once

#include "Common/SharedEnums.hpp"
#include "Common/WidgetKind.hpp"
#include "Gfx/Canvas.hpp"
#include "Scenarios/ScenarioEffects.hpp"
#include "Theme/ThemePalette.hpp"
#include "Widgets/TerminalChromeStyle.hpp"

#include <string_view>
#include <vector>

namespace glimmer {

// What the wall's own painting depends on besides the rect.
struct WallLook {
    const ThemePalette& theme;
    bool isPreview = false;
    UrgencyLevel urgency = UrgencyLevel::nominal;
};

// The parts of the wall that belong to no panel: the background grid, the
// panels' prepainted fills, the warning box that takes a panel's place, the
// overlay box, the alert border and the scan lines. The engine decides what
// shows and in which order; this paints it, keeping its paths across frames.
class WallPainter {
public:
    void drawGrid(gfx::Canvas& canvas, const gfx::Rect& r, const WallLook& look, bool showPanelChrome);
    // The fill a kind's slot gets in the cached background, if any.
    static void drawPanelFill(gfx::Canvas& canvas, WidgetKind kind, const gfx::Rect& frame,
        TerminalChromeStyle terminalChrome, const ThemePalette& theme);
    void drawAlertBorder(gfx::Canvas& canvas, const gfx::Rect& bounds, const WallLook& look);
    static void drawScanlines(gfx::Canvas& canvas, const gfx::Rect& r);
    void drawWarningInPanel(gfx::Canvas& canvas, const gfx::Rect& r, const ScenarioEffects& effects,
        const WallLook& look, std::string_view statusPhrase);
    void drawScenarioOverlay(
        gfx::Canvas& canvas, const gfx::Rect& r, const ScenarioEffects& effects, const WallLook& look);
    // The four strips the alert border may ink, appended to `out`.
    static void alertBorderInk(const gfx::Rect& bounds, std::vector<gfx::Rect>& out);
    // Everything the overlay box may ink, its brackets and strokes included.
    static gfx::Rect scenarioOverlayInk(const gfx::Rect& r, const WallLook& look);

private:
    static gfx::Rect scenarioOverlayBox(const gfx::Rect& r, const WallLook& look);

    // The alert border and the warning boxes reuse one path's storage.
    gfx::Path m_overlayPath;
    // The grid is the same every frame until the bounds change.
    gfx::Path m_gridPath;
    gfx::Rect m_gridPathRect;
    bool m_gridPathPreview = false;
};

} // namespace glimmer
