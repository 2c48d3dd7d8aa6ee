#pragma once

#include "Common/SharedEnums.hpp"
#include "Scenarios/ScenarioEffects.hpp"
#include "Theme/ThemePalette.hpp"
#include "Widgets/TerminalChromeStyle.hpp"

#include <optional>
#include <string_view>

namespace glimmer {

// Built afresh by the engine for every widget call and dropped after it. The
// texts and the effects are views of the engine's own state for this frame,
// so building a context never allocates; a widget must not keep them.
struct RenderContext {
    double time = 0; // seconds of engine time
    ThemePalette theme {};
    UrgencyLevel urgency = UrgencyLevel::nominal;
    bool focused = false;
    double scenarioProgress = 0;
    std::optional<std::string_view> bannerText {};
    bool isPreview = false;
    bool showPanelChrome = false;
    TerminalChromeStyle terminalChrome = TerminalChromeStyle::filled;
    std::optional<ScenarioBeat> scenarioBeat {};
    std::optional<ScenarioCategory> scenarioCategory {};
    std::string_view statusPhrase {};
    const ScenarioEffects& effects = ScenarioEffects::idle();
    bool showTitle = true; // always true in update calls
    // The panel's fill (panel chrome or terminal frame) is already on the
    // canvas: the engine keeps the fills of a layout in its cached
    // background, since they change only with the layout and the theme.
    bool panelFillPrepainted = false;
};

} // namespace glimmer
