#pragma once

#include "Engine/ScenarioEffects.hpp"
#include "Engine/ScenarioTypes.hpp"
#include "Engine/WidgetKind.hpp"
#include "Gfx/Canvas.hpp"
#include "Theme/ThemePalette.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

class RandomSource;

enum class TerminalChromeStyle : int { filled = 0, thinBorder = 1, bracketsOnly = 2 };
inline constexpr std::array allTerminalChromeStyles { TerminalChromeStyle::filled, TerminalChromeStyle::thinBorder,
    TerminalChromeStyle::bracketsOnly };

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
    std::optional<std::string_view> scenarioCategory {};
    std::string_view statusPhrase {};
    const ScenarioEffects& effects = ScenarioEffects::idle();
    bool showTitle = true; // always true in update calls
    // The panel's fill (panel chrome or terminal frame) is already on the
    // canvas: the engine keeps the fills of a layout in its cached
    // background, since they change only with the layout and the theme.
    bool panelFillPrepainted = false;
};

// One long-lived widget per kind, owned by the engine and kept across layouts
// and theme changes, so per-frame work is only advancing and drawing.
class WidgetRendering {
public:
    virtual ~WidgetRendering() = default;
    virtual WidgetKind kind() const = 0;
    virtual void update(double delta, const RenderContext& context) = 0;
    virtual void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) = 0;
    // Only the terminal listens; everyone else ignores log lines.
    virtual void ingestLogs(const std::vector<std::string>&, UrgencyLevel) { }
};

namespace WidgetFactory {
// A new widget for the kind. Widgets draw their randomness from `random`,
// which must outlive them.
std::unique_ptr<WidgetRendering> make(WidgetKind kind, RandomSource& random);
}

} // namespace glimmer
