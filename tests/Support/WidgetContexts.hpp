#pragma once

#include "Widgets/RenderContext.hpp"

#include <deque>
#include <optional>
#include <string_view>

namespace testing_support {

// The fields of a render context a widget test chooses; the scenario beat and
// category come from the effects, as the engine sets them.
struct ContextFields {
    glimmer::UrgencyLevel urgency = glimmer::UrgencyLevel::nominal;
    double time = 0; // seconds of engine time
    bool showTitle = true;
    bool focused = false;
    bool showPanelChrome = false;
    bool isPreview = false;
    double scenarioProgress = 0;
    std::optional<std::string_view> bannerText {};
    glimmer::TerminalChromeStyle terminalChrome = glimmer::TerminalChromeStyle::filled;
};

// The effects of a story in `category` at `beat` that involves `involved`;
// every other field keeps its idle value.
glimmer::ScenarioEffects storyEffects(
    glimmer::ScenarioCategory category, glimmer::ScenarioBeat beat, glimmer::WidgetKindSet involved = {});

// `others`, with `kind` among them when `involved`: a story that involves the
// widget under test or passes it by.
glimmer::WidgetKindSet involving(glimmer::WidgetKindSet others, glimmer::WidgetKind kind, bool involved);

// Every kind but the ones listed.
glimmer::WidgetKindSet everyKindBut(std::initializer_list<glimmer::WidgetKind> left);

// Render contexts for widget tests and benchmarks. A context refers to its
// effects, so every effects value this hands out lives as long as the
// builder: a context kept in a local never outlives what it refers to.
// Effects that would die first (temporaries) are refused at compile time.
class WidgetContexts {
public:
    explicit WidgetContexts(glimmer::ThemeKind themeKind = glimmer::ThemeKind::cyanHUD, std::string_view phrase = {});
    WidgetContexts(const WidgetContexts&) = delete;
    WidgetContexts& operator=(const WidgetContexts&) = delete;

    // A story's effects, kept by the builder.
    const glimmer::ScenarioEffects& story(
        glimmer::ScenarioCategory category, glimmer::ScenarioBeat beat, glimmer::WidgetKindSet involved = {});
    // A copy of effects a test made itself, kept by the builder.
    const glimmer::ScenarioEffects& keep(glimmer::ScenarioEffects effects);

    glimmer::RenderContext context(const glimmer::ScenarioEffects& effects, const ContextFields& fields = {}) const;
    glimmer::RenderContext context(glimmer::ScenarioEffects&& effects, const ContextFields& fields = {}) const = delete;
    glimmer::RenderContext ambient(const ContextFields& fields = {}) const
    {
        return context(glimmer::ScenarioEffects::idle(), fields);
    }

    glimmer::ThemePalette theme;
    std::string_view statusPhrase; // must outlive the contexts: a literal, say

private:
    // A deque never moves what it holds when it grows.
    std::deque<glimmer::ScenarioEffects> m_kept;
};

} // namespace testing_support
