#pragma once

#include "Common/RandomSource.hpp"
#include "Support/WidgetContexts.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string_view>

namespace testing_support {

// What a widget's tests share: a seeded random source, contexts in one
// theme, and stories that involve the widget of kind `Kind` beside `others`,
// or pass it by.
template <glimmer::WidgetKind Kind> struct WidgetTest : ::testing::Test {
    WidgetTest(
        std::uint64_t seed, glimmer::ThemeKind themeKind, std::string_view phrase, glimmer::WidgetKindSet otherKinds)
        : random(seed)
        , contexts(themeKind, phrase)
        , others(otherKinds)
    {
    }

    const glimmer::ScenarioEffects& story(
        glimmer::ScenarioCategory category, glimmer::ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(category, beat, involving(others, Kind, involved));
    }
    glimmer::RenderContext context(
        const glimmer::ScenarioEffects& e, glimmer::UrgencyLevel u = glimmer::UrgencyLevel::nominal) const
    {
        return contexts.context(e, { .urgency = u });
    }

    glimmer::RandomSource random;
    WidgetContexts contexts;
    const glimmer::ThemePalette& theme = contexts.theme;
    const glimmer::WidgetKindSet others; // the story's other panels
};

} // namespace testing_support
