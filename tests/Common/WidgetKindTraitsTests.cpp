#include "Common/WidgetKindTraits.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

// The table is written by hand in code order: a row out of place shows up as
// a focus counterpart that no longer carries the kind's own name.
TEST(WidgetKindTraits, EachRowBelongsToItsKind)
{
    for (auto k : allWidgetKinds) {
        const auto& t = traits(k);
        EXPECT_EQ(t.focus, focusWidgetFromString(toString(k))) << toString(k);
        EXPECT_EQ(focusCounterpart(k), t.focus) << toString(k);
        // Edge strips paint their own shapes and never carry panel chrome.
        if (t.railOrBanner)
            EXPECT_EQ(t.fill, PanelFill::none) << toString(k);
        else
            EXPECT_NE(t.fill, PanelFill::none) << toString(k);
    }
    EXPECT_EQ(traits(WidgetKind::terminal).fill, PanelFill::terminalFrame);
    EXPECT_FALSE(traits(WidgetKind::terminal).hasPanelChrome());
    EXPECT_TRUE(traits(WidgetKind::lcarsRail).railOrBanner);
    EXPECT_TRUE(traits(WidgetKind::banner).railOrBanner);
}
