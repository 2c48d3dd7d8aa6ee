#pragma once

#include "Support/WidgetContexts.hpp"
#include "Widgets/TerminalWidget.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer::test {

inline RenderContext context(ThemeKind theme, UrgencyLevel urgency, std::optional<ScenarioCategory> category,
    const ScenarioEffects& effects, bool showTitle, bool preview)
{
    const testing_support::WidgetContexts contexts(theme, "REROUTING POWER");
    RenderContext c = contexts.context(effects, { .urgency = urgency, .showTitle = showTitle, .isPreview = preview });
    // The category comes apart from the effects, so a story without one
    // shows the terminal's fallback.
    c.scenarioCategory = category;
    return c;
}

inline RenderContext ambient(ThemeKind theme = ThemeKind::cyanHUD, bool showTitle = true, bool preview = false)
{
    return context(theme, UrgencyLevel::nominal, std::nullopt, ScenarioEffects::idle(), showTitle, preview);
}

// A story context at the effects' beat; the terminal is involved when the
// effects list it. The effects must outlive the context.
inline RenderContext story(const ScenarioEffects& effects, std::optional<ScenarioCategory> category,
    UrgencyLevel urgency = UrgencyLevel::critical)
{
    return context(ThemeKind::lcars, urgency, category, effects, true, false);
}

inline ScenarioEffects effectsFor(ScenarioBeat beat, bool codeTyping, bool involved = true)
{
    ScenarioEffects e;
    e.beat = beat;
    e.codeTyping = codeTyping;
    if (involved)
        e.involvedKinds = { WidgetKind::terminal };
    return e;
}

// Large steps: every text is typed in one frame and committed in the next.
inline void typeEverything(TerminalWidget& t, const RenderContext& c)
{
    for (int i = 0; i < 1000 && (t.typingActive() || !t.pendingQueue().empty() || t.currentTypingText()); ++i)
        t.update(1.0, c);
}

inline const std::string emDash = "\u2014";

} // namespace glimmer::test
