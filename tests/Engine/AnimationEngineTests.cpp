/*
 * Drives AnimationEngine with seeded random sources and in-memory settings, and checks its start
 * state, clocks, re-layouts, story start and drawing. Construction chooses the theme and the
 * layout seed, but slots appear only after a layout, so tests that need panels set the bounds and
 * call regenerateLayout first. Drawing goes to a RecordingCanvas, whose list of calls is compared
 * instead of pixels.
 */
#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Support/RecordingCanvas.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace glimmer;
using gfx::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

namespace {
// Keeps each reported theme in a list, so a test can see how often the engine reported as well as
// what.
struct Recorder : EngineObserver {
    std::vector<ThemeKind> themes;
    void themeChosen(ThemeKind k) override { themes.push_back(k); }
};
}

TEST(AnimationEngine, ConstructionPicksAndStoresAStartThemeOtherThanTheLast)
{
    // Many seeds are tried because a single one could avoid the stored theme by luck.
    for (std::uint64_t seed = 1; seed < 40; ++seed) {
        RandomSource random(seed);
        MemorySettingsStore settings;
        settings.setString("Glimmerdeck.lastTheme", "phosphor");
        AnimationEngine engine(false, random, settings);
        EXPECT_NE(engine.theme().kind, ThemeKind::phosphor);
        // The new choice replaces the stored one, which is what lets the next start avoid it in
        // turn.
        EXPECT_EQ(settings.stringForKey("Glimmerdeck.lastTheme"), std::string(toString(engine.theme().kind)));
        EXPECT_GE(engine.nextLayoutIn(), 60);
        EXPECT_LE(engine.nextLayoutIn(), 120);
        EXPECT_NE(engine.layoutSeed(), 0u);
        EXPECT_TRUE(engine.slots().empty());
    }
}

TEST(AnimationEngine, UnknownStoredThemeAllowsAllFour)
{
    std::set<ThemeKind> seen;
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        RandomSource random(seed);
        MemorySettingsStore settings;
        // The stored name is matched by case, so "Phosphor" names no theme and rules none out; all
        // four must then turn up over the 199 seeds.
        settings.setString("Glimmerdeck.lastTheme", seed % 2 ? "Phosphor" : "");
        seen.insert(AnimationEngine(false, random, settings).theme().kind);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(AnimationEngine, OverridesForceThemeAndSeedWithoutShiftingOtherDraws)
{
    RandomSource r1(5), r2(5);
    MemorySettingsStore s1, s2;
    AnimationEngine plain(false, r1, s1);
    AnimationEngine pinned(false, r2, s2, nullptr, { ThemeKind::neonFUI, 0xABCDull });
    EXPECT_EQ(pinned.theme().kind, ThemeKind::neonFUI);
    EXPECT_EQ(pinned.layoutSeed(), 0xABCDull);
    EXPECT_EQ(s2.stringForKey("Glimmerdeck.lastTheme"), std::string("neonFUI"));
    // Both engines start from the same random seed, so the times agree only if the pinned one uses
    // up the same draws before this one. Skipping the draw for an overridden value would shift
    // everything drawn later.
    EXPECT_EQ(plain.nextLayoutIn(), pinned.nextLayoutIn());
}

TEST(AnimationEngine, TickAdvancesTheClocks)
{
    RandomSource random(3);
    MemorySettingsStore settings;
    AnimationEngine engine(false, random, settings);
    // Both steps are exact in binary, so their sum is too.
    engine.tick(0.5);
    engine.tick(0.25);
    EXPECT_DOUBLE_EQ(engine.time(), 0.75);
    EXPECT_DOUBLE_EQ(engine.sessionElapsed(), 0.75);
    EXPECT_DOUBLE_EQ(engine.layoutElapsed(), 0.75);
    EXPECT_EQ(engine.scenarioUrgency(), UrgencyLevel::nominal);
}

// A story asked for before the first frame starts with the wall: the first
// layout is made around it, so a story that focuses the banner shows its
// strip from the first frame. A story that starts later leaves the layout be.
TEST(AnimationEngine, AStoryOnTheFirstFrameGetsItsLayout)
{
    auto hasBanner = [](const AnimationEngine& e) {
        for (const auto& slot : e.slots())
            if (slot.kind == WidgetKind::banner)
                return true;
        return false;
    };
    // The two passes share their seeds and differ only in the tick before the story is asked for.
    for (bool first : { true, false }) {
        RandomSource random(5);
        MemorySettingsStore settings;
        AnimationEngine engine(false, random, settings, nullptr, { ThemeKind::cyanHUD, 92 });
        engine.setBounds({ 0, 0, 1920, 1080 });
        engine.regenerateLayout();
        // The plain layout for seed 92 must have no banner; otherwise one found later wouldn't
        // prove that the story brought it.
        ASSERT_FALSE(hasBanner(engine));
        if (!first)
            engine.tick(1.0 / 30);
        ASSERT_TRUE(engine.director().startStory("SystemAlertRepair"));
        engine.tick(1.0 / 30);
        // Shows that the story did begin, so a missing banner in the second pass comes from the
        // kept layout and not from a story that never started.
        ASSERT_FALSE(engine.director().isAmbient());
        EXPECT_EQ(hasBanner(engine), first);
    }
}

TEST(AnimationEngine, LayoutSeedWrapsOnTimedRelayout)
{
    RandomSource random(3);
    MemorySettingsStore settings;
    // The seed starts at the largest 64-bit value, so adding 42405 wraps around: one step reaches
    // 0 and the other 42404 give the expected seed. The theme is left to the random source.
    AnimationEngine engine(
        false, random, settings, nullptr, { std::nullopt, std::numeric_limits<std::uint64_t>::max() });
    engine.setBounds({ 0, 0, 800, 600 });
    // A story may postpone the re-layout; the first one still adds 42405.
    for (int i = 0; i < 10 * 600; ++i) {
        engine.tick(0.1);
        // Without a re-layout the elapsed time is at least 0.1 after any tick, so a value below
        // 0.05 means it was just reset. Stopping here matters, as a second re-layout would change
        // the seed again. The loop covers 600 seconds, five times the longest first wait of 120.
        if (engine.layoutElapsed() < 0.05)
            break;
    }
    EXPECT_LT(engine.layoutElapsed(), 0.05);
    EXPECT_EQ(engine.layoutSeed(), 42404u);
}

TEST(AnimationEngine, DrawOrderBackgroundGridScanlines)
{
    struct Case {
        ThemeKind theme;
        bool preview;
        bool scanlines;
        double spacing;
    };
    // The preview halves the grid spacing and drops the scanlines that the same theme has at full
    // size; lcars has none at either setting shown here.
    for (auto k : { Case { ThemeKind::cyanHUD, false, true, 48 }, Case { ThemeKind::cyanHUD, true, false, 24 },
             Case { ThemeKind::lcars, false, false, 48 }, Case { ThemeKind::phosphor, false, true, 48 } }) {
        RandomSource random(9);
        MemorySettingsStore settings;
        AnimationEngine engine(k.preview, random, settings, nullptr, { k.theme, std::nullopt });
        // Only the bounds are set and no layout is made, so no panel adds calls of its own and the
        // exact counts below hold.
        engine.setBounds({ 0, 0, 480, 270 });
        RecordingCanvas c;
        engine.draw(c, { 0, 0, 480, 270 });
        ASSERT_GE(c.ops().size(), 2u);
        const auto& bg = c.ops()[0];
        EXPECT_EQ(bg.kind, Kind::fillRect);
        EXPECT_EQ(bg.color, engine.theme().background);
        const auto& grid = c.ops()[1];
        ASSERT_EQ(grid.kind, Kind::stroke);
        EXPECT_EQ(grid.lineWidth, 0.5);
        // Themes without panel chrome get a fainter grid.
        double alphaScale = engine.showPanelChrome() ? 1.0 : 0.55;
        EXPECT_NEAR(grid.color.a, engine.theme().grid.a * alphaScale, 1e-12);
        // Vertical lines at minX, minX + s, ... up to maxX, then horizontal ones.
        int vertical = static_cast<int>(480 / k.spacing) + 1, horizontal = static_cast<int>(270 / k.spacing) + 1;
        // Each line takes two path elements, its start and its end. At spacing 48 there are 480 /
        // 48 + 1 = 11 vertical and 5 + 1 = 6 horizontal lines, so 34 elements; at 24 there are 21
        // and 12, so 66.
        ASSERT_EQ(grid.elements.size(), static_cast<std::size_t>(2 * (vertical + horizontal)));
        // Element 2 starts the second vertical line, one spacing in from the left edge.
        EXPECT_EQ(grid.elements[2].p.x, k.spacing);

        auto rects = c.opsOf(Kind::fillRect);
        if (k.scanlines) {
            // One background fill plus 270 / 3 = 90 scanlines.
            ASSERT_EQ(rects.size(), 1u + 90u); // y = 0, 3, ... 267
            EXPECT_EQ(rects[1].color, gfx::Color::black(0.12));
            EXPECT_EQ(rects[2].rect, (gfx::Rect { 0, 3, 480, 1 }));
            // The scanlines come last, so they lie over everything else.
            EXPECT_EQ(c.ops().back().kind, Kind::fillRect);
        } else {
            EXPECT_EQ(rects.size(), 1u);
        }
    }
}

TEST(AnimationEngine, GridDrawsNothingForAnEmptyRect)
{
    RandomSource random(1);
    MemorySettingsStore settings;
    AnimationEngine engine(false, random, settings);
    RecordingCanvas c;
    // A width of zero is enough to make the rect empty, even with a height of 100; not even an
    // empty stroke may be recorded.
    engine.drawBackgroundGrid(c, { 0, 0, 0, 100 });
    EXPECT_TRUE(c.ops().empty());
}

TEST(AnimationEngine, WidgetsAreMadeOnceOnDemand)
{
    RandomSource random(1);
    MemorySettingsStore settings;
    AnimationEngine engine(false, random, settings);
    EXPECT_FALSE(engine.hasWidget(WidgetKind::terminal));
    // Lines before any layout still reach a newly made terminal.
    engine.ingestLogs({ "> HELLO" });
    EXPECT_TRUE(engine.hasWidget(WidgetKind::terminal));
    // The address is compared, not just the kind, because a widget made anew on each call would
    // lose the state it had built up.
    auto* first = &engine.widget(WidgetKind::radar);
    EXPECT_EQ(first, &engine.widget(WidgetKind::radar));
    EXPECT_EQ(first->kind(), WidgetKind::radar);
}

// Two engines with the same seeds must draw the same calls: hidden statics
// or a second random source would show up here.
TEST(AnimationEngine, SameSeedsSameDrawing)
{
    // Everything is built afresh inside the lambda, so the two runs can share state only through
    // something hidden in the engine or its widgets.
    auto run = [](std::uint64_t seed) {
        RandomSource random(seed);
        MemorySettingsStore settings;
        AnimationEngine engine(false, random, settings);
        engine.setBounds({ 0, 0, 1280, 720 });
        engine.regenerateLayout();
        // Ten seconds of frames give differences time to build up before the one drawing that is
        // compared.
        for (int i = 0; i < 300; ++i)
            engine.tick(1.0 / 30);
        RecordingCanvas c;
        engine.draw(c, engine.bounds());
        std::vector<std::string> out;
        // Each call is boiled down to its kind, text, red component, left edge and number of path
        // elements, and the order of calls counts as well.
        for (const auto& op : c.ops())
            out.push_back(std::to_string(static_cast<int>(op.kind)) + op.text + std::to_string(op.color.r)
                + std::to_string(op.rect.x) + std::to_string(op.elements.size()));
        return out;
    };
    EXPECT_EQ(run(77), run(77));
}

TEST(AnimationEngine, ObserverSeesTheStartTheme)
{
    RandomSource random(1);
    MemorySettingsStore settings;
    // The observer is called while the engine is being constructed, so it must exist first;
    // declared earlier, it also outlives the engine.
    Recorder rec;
    AnimationEngine engine(false, random, settings, &rec);
    ASSERT_EQ(rec.themes.size(), 1u);
    EXPECT_EQ(rec.themes[0], engine.theme().kind);
}
