/*
 * Checks the conversions between the shared enums and their integer codes or names, including the
 * values they must reject. It also ties focus widgets to widget kinds, two separate enums that are
 * linked only by having the same names.
 */
#include "Common/SharedEnums.hpp"
#include "Common/WidgetKind.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

TEST(SharedEnums, CodesAndNames)
{
    for (int code = 0; code < 4; ++code) {
        EXPECT_EQ(static_cast<int>(*scenarioBeatFromCode(code)), code);
        EXPECT_EQ(static_cast<int>(*urgencyLevelFromCode(code)), code);
    }
    // The values just outside 0 to 3 on both sides, and one far away, must give no value rather
    // than a cast to an enumerator that doesn't exist.
    for (int code : { -1, 4, 99 }) {
        EXPECT_FALSE(scenarioBeatFromCode(code).has_value()) << code;
        EXPECT_FALSE(urgencyLevelFromCode(code).has_value()) << code;
    }
    EXPECT_EQ(focusWidgetFromString("statusGrid"), FocusWidget::statusGrid);
    EXPECT_FALSE(focusWidgetFromString("lcarsRail").has_value());
    EXPECT_FALSE(focusWidgetFromString("StatusGrid").has_value());
    EXPECT_EQ(scenarioSeverityFromString("quick"), ScenarioSeverity::quick);
    EXPECT_FALSE(scenarioSeverityFromString("Full").has_value());
    // The round trip fails if a category is spelled differently in the two directions.
    for (auto c : allScenarioCategories)
        EXPECT_EQ(scenarioCategoryFromString(toString(c)), c) << toString(c);
    for (const char* name : { "", "Power", "alert ", "unknown" })
        EXPECT_FALSE(scenarioCategoryFromString(name).has_value()) << name;
    // Every focus widget names a widget kind; six kinds have no focus.
    int unfocusable = 0;
    for (auto k : allWidgetKinds)
        if (!focusWidgetFromString(toString(k)))
            ++unfocusable;
    // A new widget kind without a focus widget of the same name raises this count to 7, so the
    // number must change along with the enum.
    EXPECT_EQ(unfocusable, 6);
    for (auto f : allFocusWidgets)
        EXPECT_TRUE(widgetKindFromString(toString(f)).has_value()) << toString(f);
}
