/*
 * Builds the effects and render contexts that widget tests draw with. A story's effects are filled
 * in, stored in the builder's deque, and then joined with the theme, the phrase and the test's
 * chosen fields to make a context. The context refers to its effects, so they must be stored, or
 * otherwise outlive it, before it is made.
 */
#include "Support/WidgetContexts.hpp"

#include <algorithm>
#include <utility>

namespace testing_support {

using namespace glimmer;

ScenarioEffects storyEffects(ScenarioCategory category, ScenarioBeat beat, WidgetKindSet involved)
{
    ScenarioEffects e;
    e.category = category;
    e.beat = beat;
    e.involvedKinds = involved;
    return e;
}

WidgetKindSet involving(WidgetKindSet others, WidgetKind kind, bool involved)
{
    // The set came in by value, so the caller's copy is untouched. When `involved` is false, a
    // `kind` already in the set stays there.
    if (involved)
        others.insert(kind);
    return others;
}

WidgetKindSet everyKindBut(std::initializer_list<WidgetKind> left)
{
    WidgetKindSet out;
    // Order and repeats in `left` make no difference, and an empty list yields the full set.
    for (WidgetKind k : allWidgetKinds)
        if (std::find(left.begin(), left.end(), k) == left.end())
            out.insert(k);
    return out;
}

WidgetContexts::WidgetContexts(ThemeKind themeKind, std::string_view phrase)
    : theme(ThemePalette::palette(themeKind))
    , statusPhrase(phrase)
{
}

const ScenarioEffects& WidgetContexts::story(ScenarioCategory category, ScenarioBeat beat, WidgetKindSet involved)
{
    return keep(storyEffects(category, beat, involved));
}

// The returned reference stays valid while later effects are added at the end.
const ScenarioEffects& WidgetContexts::keep(ScenarioEffects effects) { return m_kept.emplace_back(std::move(effects)); }

RenderContext WidgetContexts::context(const ScenarioEffects& effects, const ContextFields& f) const
{
    std::optional<ScenarioCategory> category;
    // Without a beat the category stays empty, whatever value `effects.category` holds.
    if (effects.beat)
        category = effects.category;
    return { .time = f.time,
        .theme = theme,
        .urgency = f.urgency,
        .focused = f.focused,
        .scenarioProgress = f.scenarioProgress,
        .bannerText = f.bannerText,
        .isPreview = f.isPreview,
        .showPanelChrome = f.showPanelChrome,
        .terminalChrome = f.terminalChrome,
        .scenarioBeat = effects.beat,
        .scenarioCategory = category,
        .statusPhrase = statusPhrase,
        .effects = effects,
        .showTitle = f.showTitle };
}

} // namespace testing_support

namespace testing_support {

namespace {
    // A temporary picks the deleted overload, which makes the call ill-formed and the concept
    // false.
    template <typename Effects>
    concept buildsFrom = requires(const WidgetContexts& b, Effects&& e)
    {
        b.context(std::forward<Effects>(e));
    };
}

// Effects made in the call would die before the context that refers to them.
static_assert(!buildsFrom<glimmer::ScenarioEffects>);
// Shows that the refusal above comes from the temporary, not from a call that never compiles.
static_assert(buildsFrom<const glimmer::ScenarioEffects&>);

} // namespace testing_support
