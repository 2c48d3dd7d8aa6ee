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

TEST(WidgetKindTraits, OnlyTheWireframeKeepsItsChromeOnTheCentredSquare)
{
    struct Row {
        gfx::Rect frame, square;
    };
    const Row rows[] = {
        { { 0, 0, 400, 200 }, { 100, 0, 200, 200 } },
        { { 10, 20, 100, 300 }, { 10, 120, 100, 100 } },
        { { 5, 5, 50, 50 }, { 5, 5, 50, 50 } },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(chromeRect(WidgetKind::wireframe3D, row.frame), row.square);
        for (auto k : allWidgetKinds) {
            if (k != WidgetKind::wireframe3D) {
                EXPECT_EQ(chromeRect(k, row.frame), row.frame) << toString(k);
            }
        }
    }
}
