/*
 * Runs AnimationEngine through hours of show time in a fast loop: a fixed random seed and a
 * hand-fed time step make each run repeat exactly. The tests read the engine's state before a
 * tick, tick once, and compare what changed with what the observer and the counting store saw.
 * Theme switches and timed re-layouts are checked in both directions, so an early one fails as
 * surely as a missed one. The later tests build engines or a view directly, to pin down which
 * results come from the stored theme, from the layout seed and from the random source.
 */
#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Layout/LayoutGenerator.hpp"
#include "View/Clock.hpp"
#include "View/GlimmerdeckView.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace glimmer;

namespace {

// Counts every read and write, so "read once, written at every choice" can
// be checked.
class CountingStore final : public SettingsStore {
public:
    std::optional<std::string> stringForKey(std::string_view key) override
    {
        ++reads;
        return inner.stringForKey(key);
    }
    void setString(std::string_view key, std::string_view value) override
    {
        ++writes;
        inner.setString(key, value);
    }
    // Goes straight to the inner store, so a test can look at the saved theme without raising the
    // read count it is about to check.
    std::optional<std::string> stored() { return inner.stringForKey(AnimationEngine::defaultsKeyValue); }

    MemorySettingsStore inner;
    int reads = 0;
    int writes = 0;
};

// Keeps events in the order they came. A vector that is longer after a tick than before shows that
// the event fired, and back() gives its newest value.
struct Recorder final : EngineObserver {
    void layoutMade(std::uint64_t seed, const std::vector<PanelSlot>&) override { layoutSeeds.push_back(seed); }
    void themeChosen(ThemeKind k) override { themes.push_back(k); }
    std::vector<std::uint64_t> layoutSeeds;
    std::vector<ThemeKind> themes;
};

// Widgets the running story wants in focus, or an empty set when no story runs.
FocusSet runningFocus(const AnimationEngine& e)
{
    FocusSet focus;
    if (const ActiveScenario* s = e.director().scenario())
        for (auto f : s->definition.focusWidgets)
            focus.insert(f);
    return focus;
}

// Steps of 1/8 s add up exactly, so the half-hour boundaries are hit on the
// nose rather than a rounding error either side.
constexpr double step = 0.125;

// The engine is declared last because members are built in declaration order: the random source,
// store and recorder handed to its constructor must exist by then, and must outlive it.
struct Rig {
    explicit Rig(bool preview, std::uint64_t randomSeed = 5, AnimationEngine::Overrides overrides = {})
        : random(randomSeed)
        , engine(preview, random, store, &recorder, overrides)
    {
        engine.setBounds({ 0, 0, 1920, 1080 });
        // This call makes the first layout, so layoutSeeds already holds one entry when a test
        // body begins.
        engine.regenerateLayout();
    }
    RandomSource random;
    CountingStore store;
    Recorder recorder;
    AnimationEngine engine;
};

} // namespace

TEST(EngineCycle, ThemeSwitchesOnlyAfterHalfAnHourAndThenHalfAnHourApart)
{
    Rig rig(false);
    AnimationEngine& e = rig.engine;
    std::vector<double> switches;
    double last = 0;
    // 4000 s has room for switches at about 1800 and 3600 s, but not for a third, which could not
    // come before 5400 s.
    while (e.sessionElapsed() < 4000) {
        const std::uint64_t seedBefore = e.layoutSeed();
        const ThemeKind themeBefore = e.theme().kind;
        const std::size_t themesBefore = rig.recorder.themes.size();
        e.tick(step);
        const double t = e.sessionElapsed();
        // A switch waits for a tick that ends without a story, and the half hour counts from the
        // actual last switch. If a story delays the first one to 1810 s, the next is not due
        // before 3610 s.
        const bool due = e.director().isAmbient() && t - last >= 1800 && t >= 1800;
        const bool switched = rig.recorder.themes.size() > themesBefore;
        // Stops at the first mismatch, since every later due time is worked out from the last
        // switch.
        ASSERT_EQ(switched, due) << "at " << t;
        if (!switched)
            continue;
        switches.push_back(t);
        last = t;
        EXPECT_NE(e.theme().kind, themeBefore);
        EXPECT_EQ(rig.store.stored(), std::string(toString(e.theme().kind)));
        EXPECT_EQ(e.lastThemeChange(), t);
        // The switch advances the seed by one (plus a timed re-layout's step
        // if both fell due on this tick) and lays out anew.
        const std::uint64_t advance = e.layoutSeed() - seedBefore;
        // 42406 is the 42405 of a timed re-layout plus the 1 of the switch. The subtraction is
        // unsigned, so it holds even if the seed wraps round.
        EXPECT_TRUE(advance == 1 || advance == 42406) << advance;
        EXPECT_EQ(rig.recorder.layoutSeeds.back(), e.layoutSeed());
    }
    ASSERT_FALSE(switches.empty());
    EXPECT_GE(switches[0], 1800);
    EXPECT_EQ(std::count_if(switches.begin(), switches.end(), [](double t) { return t < 1800; }), 0);
    // Switches lie at least 1800 s apart and the first is no earlier than 1800 s, so a second
    // cannot come before 3600 s.
    EXPECT_EQ(std::count_if(switches.begin(), switches.end(), [](double t) { return t < 3600; }), 1);
    EXPECT_EQ(rig.store.reads, 1);
    // The extra write is the start theme's, saved before the first tick.
    EXPECT_EQ(rig.store.writes, 1 + int(switches.size()));
}

TEST(EngineCycle, ARunOf1799SecondsKeepsItsTheme)
{
    Rig rig(false);
    while (rig.engine.sessionElapsed() < 1799)
        rig.engine.tick(step);
    // The one entry is the start theme.
    EXPECT_EQ(rig.recorder.themes.size(), 1u);
    EXPECT_EQ(rig.store.writes, 1);
}

TEST(EngineCycle, TimedRelayoutsComeOnlyOnAmbientTicksOnceDue)
{
    Rig rig(false);
    AnimationEngine& e = rig.engine;
    int relayouts = 0;
    // Ends well short of 1800 s, so no theme switch can add a layout or a seed step of its own.
    while (e.sessionElapsed() < 900) {
        // nextLayoutIn is the length of the wait since the last layout, not a countdown: it stays
        // fixed while layoutElapsed grows towards it.
        const double elapsedBefore = e.layoutElapsed(), dueIn = e.nextLayoutIn();
        const std::uint64_t seedBefore = e.layoutSeed();
        const std::size_t layoutsBefore = rig.recorder.layoutSeeds.size();
        e.tick(step);
        // A story running at the due moment postpones the re-layout to the
        // first ambient tick; the clock keeps running meanwhile.
        const bool due = e.director().isAmbient() && elapsedBefore + step >= dueIn;
        ASSERT_EQ(rig.recorder.layoutSeeds.size() > layoutsBefore, due) << "at " << e.sessionElapsed();
        if (due) {
            ++relayouts;
            EXPECT_EQ(e.layoutSeed(), seedBefore + 42405);
            EXPECT_EQ(rig.recorder.layoutSeeds.back(), seedBefore + 42405);
            // The clock restarts from zero, so time lost to a story is not taken off the next
            // wait.
            EXPECT_EQ(e.layoutElapsed(), 0);
            EXPECT_GE(e.nextLayoutIn(), 60);
            EXPECT_LE(e.nextLayoutIn(), 120);
        } else {
            EXPECT_EQ(e.layoutElapsed(), elapsedBefore + step);
            EXPECT_EQ(e.nextLayoutIn(), dueIn);
        }

        // Checked after every tick, not just after a re-layout, because a story can start or end
        // while the slots stay where they are.
        const FocusSet focus = runningFocus(e);
        for (const auto& slot : e.slots()) {
            EXPECT_EQ(slot.focused, LayoutGenerator::isFocused(slot.kind, focus));
            EXPECT_TRUE(e.hasWidget(slot.kind));
        }
    }
    // Waits of at most 120 s fit seven times into 900 s; asking for five leaves room for stories
    // that postpone some.
    EXPECT_GE(relayouts, 5);
}

TEST(EngineCycle, PreviewKeepsItsFirstLayoutAndTheme)
{
    Rig rig(true);
    AnimationEngine& e = rig.engine;
    EXPECT_EQ(e.nextLayoutIn(), 99999);
    // A copy, not a reference, so the frames compared at the end are those of the first layout.
    const auto first = e.slots();
    // Runs past the 1800 s at which an engine outside preview may change its theme.
    while (e.sessionElapsed() < 2000)
        e.tick(0.25);
    EXPECT_EQ(rig.recorder.layoutSeeds.size(), 1u);
    EXPECT_EQ(rig.recorder.themes.size(), 1u);
    ASSERT_EQ(e.slots().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(e.slots()[i].frame, first[i].frame);
    // The start theme is still picked and stored.
    EXPECT_EQ(rig.store.reads, 1);
    EXPECT_EQ(rig.store.writes, 1);
    EXPECT_EQ(rig.store.stored(), std::string(toString(e.theme().kind)));
}

TEST(EngineCycle, SwitchThemeStepsTheSeedByOneAndNeverKeepsTheTheme)
{
    Rig rig(false);
    AnimationEngine& e = rig.engine;
    std::set<ThemeKind> seen;
    for (int i = 0; i < 60; ++i) {
        const ThemeKind before = e.theme().kind;
        const std::uint64_t seed = e.layoutSeed();
        // A direct call needs no half hour to have passed, so the loop can switch 60 times without
        // a tick.
        e.switchTheme();
        EXPECT_NE(e.theme().kind, before);
        EXPECT_EQ(e.layoutSeed(), seed + 1);
        EXPECT_EQ(rig.recorder.layoutSeeds.back(), seed + 1);
        EXPECT_EQ(rig.store.stored(), std::string(toString(e.theme().kind)));
        seen.insert(e.theme().kind);
    }
    EXPECT_EQ(seen.size(), 4u);
    // Still the single read from start-up: switching avoids the current theme without asking the
    // store again.
    EXPECT_EQ(rig.store.reads, 1);
}

TEST(StartTheme, NeverTheStoredOneAndAlwaysStored)
{
    RandomSource random(3);
    for (int i = 0; i < 200; ++i) {
        // A fresh store for each pick, because a pick overwrites the saved name; with a shared one
        // only the first round would start from "phosphor".
        MemorySettingsStore store;
        store.setString(AnimationEngine::defaultsKeyValue, "phosphor");
        ThemeKind pick = AnimationEngine::pickStartTheme(store, AnimationEngine::defaultsKeyValue, random);
        EXPECT_NE(pick, ThemeKind::phosphor);
        EXPECT_EQ(store.stringForKey(AnimationEngine::defaultsKeyValue), std::string(toString(pick)));
    }
    // Not quite a theme name, or nothing at all: every theme can start.
    for (const char* stored : std::initializer_list<const char*> { "Phosphor", "", "lcars ", nullptr }) {
        std::set<ThemeKind> seen;
        for (int i = 0; i < 200; ++i) {
            MemorySettingsStore store;
            // With nullptr the key is never set, which is a different case from a saved empty
            // string.
            if (stored)
                store.setString(AnimationEngine::defaultsKeyValue, stored);
            seen.insert(AnimationEngine::pickStartTheme(store, AnimationEngine::defaultsKeyValue, random));
        }
        EXPECT_EQ(seen.size(), 4u) << (stored ? stored : "(none)");
    }
}

TEST(StartTheme, EnginesCreatedInTurnNeverShareATheme)
{
    RandomSource random(17);
    CountingStore store;
    std::optional<ThemeKind> previous;
    for (int i = 0; i < 100; ++i) {
        // The engines share only the random source and the store, so the saved name is what keeps
        // each from repeating the one before. Every third is a preview, which must read and write
        // the store just the same.
        AnimationEngine e(i % 3 == 0, random, store);
        if (previous) {
            EXPECT_NE(e.theme().kind, *previous);
        }
        previous = e.theme().kind;
        EXPECT_EQ(store.stored(), std::string(toString(e.theme().kind)));
    }
    EXPECT_EQ(store.reads, 100);
    EXPECT_EQ(store.writes, 100);
}

TEST(EngineLayout, TerminalChromeFollowsTheSeedAlone)
{
    struct Row {
        std::uint64_t seed;
        TerminalChromeStyle chrome;
    };
    for (Row row : { Row { 1, TerminalChromeStyle::thinBorder }, Row { 2, TerminalChromeStyle::thinBorder },
             Row { 3, TerminalChromeStyle::filled }, Row { 42, TerminalChromeStyle::bracketsOnly },
             Row { 0x7e7e7e7e7e7e7e7eull, TerminalChromeStyle::filled },
             Row { ~std::uint64_t { 0 }, TerminalChromeStyle::bracketsOnly } }) {
        for (std::uint64_t randomSeed : { 1, 2, 3 }) {
            // With startTheme left empty the theme is drawn from the random source, so the three
            // random seeds show that neither the theme nor the other draws affect the chrome.
            Rig rig(false, randomSeed, { .startTheme = std::nullopt, .layoutSeed = row.seed });
            EXPECT_EQ(rig.engine.terminalChrome(), row.chrome) << row.seed;
        }
    }
}

TEST(EngineLayout, PanelChromeIsDrawnAnewForEveryLayout)
{
    Rig rig(false, 8, { .startTheme = ThemeKind::lcars, .layoutSeed = 5 });
    int shown = 0;
    for (int i = 0; i < 400; ++i) {
        rig.engine.regenerateLayout();
        shown += rig.engine.showPanelChrome();
    }
    // The seed never moved, so the changes counted above cannot come from it.
    EXPECT_EQ(rig.engine.layoutSeed(), 5u);
    // Allows 188 to 252 of the 400 layouts, around an expected 220.
    EXPECT_NEAR(shown / 400.0, 0.55, 0.08);
}

TEST(EngineLayout, TheViewLaysOutItsBoundsWithTheUnchangedSeed)
{
    RandomSource random(4);
    MemorySettingsStore store;
    ManualClock clock;
    Recorder recorder;
    GlimmerdeckView view({ 0, 0, 1280, 800 }, false, clock, random, store, &recorder,
        { .startTheme = ThemeKind::neonFUI, .layoutSeed = 1234 });
    // The view makes no layout when built; the first comes with startAnimation.
    EXPECT_TRUE(view.engine().slots().empty());
    view.startAnimation();
    ASSERT_EQ(recorder.layoutSeeds, std::vector<std::uint64_t> { 1234 });

    view.setBounds({ 0, 0, 3840, 2160 });
    view.stepFrame(1.0 / 30);
    // The new bounds are laid out by the end of the next frame, with the same seed again. The
    // outer parentheses keep the comma in the braces from splitting the macro's arguments.
    ASSERT_EQ(recorder.layoutSeeds, (std::vector<std::uint64_t> { 1234, 1234 }));
    // Seeded differently from the view's own source, which is why only kinds and frames are
    // compared below: those must follow from the bounds, theme and layout seed.
    RandomSource titles(1);
    auto expected = LayoutGenerator::generate(
        { 0, 0, 3840, 2160 }, ThemePalette::palette(ThemeKind::neonFUI), {}, false, 1234, titles);
    const auto& slots = view.engine().slots();
    ASSERT_EQ(slots.size(), expected.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].kind, expected[i].kind);
        EXPECT_EQ(slots[i].frame, expected[i].frame);
    }
}
