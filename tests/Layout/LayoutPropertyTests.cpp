/*
 * Generates thousands of walls and checks rules that must hold for each of them, instead of exact
 * positions. The main test varies seed, area, theme and focus set, and hands each result to
 * checkWall, which looks for overlaps, repeated kinds, panels outside the area and missing
 * required panels. Two further tests generate walls in pairs and compare them, to show which
 * arguments may influence the geometry. The seeds are fixed or come from a fixed source, so a
 * failure can be repeated.
 */
#include "Common/RandomSource.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "LayoutTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace glimmer;
using namespace glimmer::testing;
namespace LG = glimmer::LayoutGenerator;

namespace {

struct Area {
    double w, h;
    bool preview;
};

// Screens people have, odd windows, and the settings preview.
const Area areas[] = { { 1920, 1080, false }, { 1280, 800, false }, { 3840, 2160, false }, { 725, 407, true },
    { 1024, 768, false }, { 800, 1280, false }, { 61, 61, false }, { 300, 2000, false }, { 5120, 1440, false },
    { 400, 225, true }, { 160, 100, true }, { 960, 600, true } };

bool isKindIn(WidgetKind k, auto list) { return std::find(list.begin(), list.end(), k) != list.end(); }

// Expects a wall generated with its area at the origin, since the inner area is rebuilt from width
// and height alone.
void checkWall(const std::vector<PanelSlot>& slots, const Area& a, ThemeKind theme, const FocusSet& focus,
    const std::string& where)
{
    SCOPED_TRACE(where);
    const double margin = a.preview ? 4 : 10;
    const gfx::Rect inner = gfx::Rect { 0, 0, a.w, a.h }.inset(margin, margin);
    const bool withBanner = focus.contains(FocusWidget::banner) && !a.preview;
    // The banner is not a grid panel: it comes last and lies over cells of the top row that other
    // panels may hold. It is therefore kept out of the row count and the overlap check.
    const std::size_t gridSlots = slots.size() - (withBanner ? 1 : 0);
    ASSERT_GE(slots.size(), 1u);
    ASSERT_LE(gridSlots, 12u);

    std::int64_t rows = 0;
    // Slots do not carry the number of rows, so it is taken from the highest row a panel reaches.
    for (std::size_t i = 0; i < gridSlots; ++i)
        rows = std::max(rows, slots[i].gridR + slots[i].gridRS);
    ASSERT_LE(rows, a.preview ? 4 : 5);

    bool hasTerminal = false, hasStatus = false;
    // Five by six is the largest grid. The row limit above and the range checks below must come
    // before the cells are indexed.
    OccupancyGrid cells = LG::emptyGrid(5, 6);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const PanelSlot& s = slots[i];
        for (std::size_t j = i + 1; j < slots.size(); ++j)
            ASSERT_NE(s.kind, slots[j].kind);
        hasTerminal |= s.kind == WidgetKind::terminal;
        hasStatus |= s.kind == WidgetKind::statusGrid;
        if (i >= gridSlots) {
            ASSERT_EQ(s.kind, WidgetKind::banner);
            ASSERT_TRUE(s.focused);
            continue;
        }
        ASSERT_NE(s.kind, WidgetKind::banner);
        ASSERT_EQ(s.focused, LG::isFocused(s.kind, focus));
        ASSERT_GE(s.gridR, 0);
        ASSERT_GE(s.gridC, 0);
        ASSERT_GE(s.gridRS, 1);
        ASSERT_GE(s.gridCS, 1);
        ASSERT_LE(s.gridC + s.gridCS, 6);
        // Each cell is marked once, so a cell already taken means that two spans overlap.
        for (std::int64_t r = s.gridR; r < s.gridR + s.gridRS; ++r)
            for (std::int64_t c = s.gridC; c < s.gridC + s.gridCS; ++c) {
                ASSERT_FALSE(cells[std::size_t(r)][std::size_t(c)]) << "overlap at " << r << "," << c;
                cells[std::size_t(r)][std::size_t(c)] = true;
            }
        if (gridSlots == 1 && slots.size() == 1 && s.gridRS == 1 && s.gridCS == 1 && !s.showTitle)
            continue; // the single slot of a tiny area
        // Upper edges get the wider tolerance because position and size are added there, each with
        // its own rounding.
        ASSERT_GE(s.frame.minX(), inner.minX() - 1e-9);
        ASSERT_LE(s.frame.maxX(), inner.maxX() + 1e-6);
        ASSERT_GE(s.frame.minY(), inner.minY() - 1e-9);
        ASSERT_LE(s.frame.maxY(), inner.maxY() + 1e-6);
        if (s.kind == WidgetKind::lcarsRail) {
            ASSERT_LE(s.frame.width, std::max(inner.width * 0.11, 48.0) + 1e-9);
        }
        if (a.preview) {
            // Fillers are allowed as well, so a preview wall can show kinds that its optional list
            // lacks.
            ASSERT_TRUE(isKindIn(s.kind, LayoutKinds::previewKinds) || isKindIn(s.kind, LayoutKinds::fillerKinds)
                || s.kind == WidgetKind::terminal || s.kind == WidgetKind::statusGrid)
                << toString(s.kind);
        }
        if (!ThemePalette::palette(theme).useLCARSChrome || a.preview) {
            ASSERT_NE(s.kind, WidgetKind::lcarsRail);
        }
    }
    // Both sides must exceed 40 for a real grid. The 61 by 61 area leaves 41 and so must have both
    // required panels.
    if (inner.width > 40 && inner.height > 40) {
        ASSERT_TRUE(hasTerminal);
        ASSERT_TRUE(hasStatus);
        // The terminal is drawn last of the grid panels.
        ASSERT_EQ(slots[gridSlots - 1].kind, WidgetKind::terminal);
    }
}

} // namespace

TEST(LayoutProperties, ThousandsOfSeedsOverManyAreas)
{
    RandomSource pick(2024);
    const FocusSet focusSets[] = { {}, { FocusWidget::banner }, { FocusWidget::terminal, FocusWidget::bars },
        { FocusWidget::statusGrid, FocusWidget::banner, FocusWidget::ledGrid, FocusWidget::gauge } };
    for (int n = 0; n < 3000; ++n) {
        // Seeds 0 to 999 come first, then 2000 spread over the 64-bit range.
        std::uint64_t seed = n < 1000 ? std::uint64_t(n) : pick.next();
        // Twelve areas and four focus sets step together, so n % 12 fixes both: area 6, 61 by 61,
        // goes with set 2. Adding or moving an entry changes these pairs.
        const Area& a = areas[std::size_t(n) % std::size(areas)];
        ThemeKind theme = allThemeKinds[std::size_t(n / 7) % allThemeKinds.size()];
        const FocusSet& focus = focusSets[std::size_t(n / 3) % std::size(focusSets)];
        RandomSource titles(seed);
        auto slots = LG::generate({ 0, 0, a.w, a.h }, ThemePalette::palette(theme), focus, a.preview, seed, titles);
        checkWall(slots, a, theme, focus,
            "seed " + std::to_string(seed) + " area " + std::to_string(int(a.w)) + "x" + std::to_string(int(a.h))
                + (a.preview ? " preview" : ""));
        // A fatal assertion only leaves checkWall, so the loop has to stop itself at the first bad
        // wall.
        if (HasFatalFailure())
            return;
    }
}

TEST(LayoutProperties, GeometryIsAPureFunctionOfTheArguments)
{
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        const Area& a = areas[seed % std::size(areas)];
        const auto theme = ThemePalette::palette(seed % 2 ? ThemeKind::lcars : ThemeKind::neonFUI);
        // An origin away from zero lets the offset take part in the comparison too.
        const gfx::Rect area { 5, 7, a.w, a.h };
        // Differently seeded title sources: if the layout drew from them, the two walls would
        // drift apart.
        RandomSource r1(1), r2(seed * 31 + 7);
        auto first = LG::generate(area, theme, { FocusWidget::bars }, a.preview, seed, r1);
        auto second = LG::generate(area, theme, { FocusWidget::bars }, a.preview, seed, r2);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            PanelSlot x = first[i], y = second[i];
            // Titles are the one field that may depend on the source. The rest must be equal to
            // the last bit, frames included.
            x.showTitle = y.showTitle = false;
            ASSERT_EQ(x, y) << seed;
        }
    }
}

TEST(LayoutProperties, OnlyTheLcarsFlagOfTheThemeMatters)
{
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        RandomSource r(seed);
        // Both calls share r, so the second starts further along in it and titles may differ. Only
        // spans are compared.
        auto cyan = LG::generate({ 0, 0, 1920, 1080 }, ThemePalette::palette(ThemeKind::cyanHUD), {}, false, seed, r);
        auto neon = LG::generate({ 0, 0, 1920, 1080 }, ThemePalette::palette(ThemeKind::neonFUI), {}, false, seed, r);
        ASSERT_EQ(cyan.size(), neon.size());
        for (std::size_t i = 0; i < cyan.size(); ++i)
            ASSERT_EQ(spanOf(cyan[i]), spanOf(neon[i]));
    }
}
