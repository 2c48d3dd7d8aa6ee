/*
 * Checks how a story's warning reaches the screen: inside one host panel, or in a box near the top
 * of the wall when no host is chosen. The drawing tests call the engine's two warning routines
 * directly with hand-made effects and read the fills, strokes and labels back from a recording
 * canvas, where index order is drawing order. The last test plays a real story up to its peak and
 * draws the whole wall, to show that exactly one of the two forms appears. Log lines are followed
 * into the terminal widget as well. Coordinates have y growing upwards, so the top of a rectangle
 * is its maxY.
 */
#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Widgets/DrawUtil.hpp"
#include "Widgets/TerminalWidget.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace glimmer;
using gfx::Color;
using gfx::RecordingCanvas;
using gfx::Rect;
using Kind = RecordingCanvas::Kind;

namespace {

// An engine with a fixed theme, layout seed 1 and no observer. It gets no bounds and no layout, so
// it has no slots, and the drawing tests pass their own rectangles. The engine is declared last
// because it is built from the two members above it.
struct Fixture {
    explicit Fixture(bool preview = false, ThemeKind theme = ThemeKind::lcars)
        : engine(preview, random, settings, nullptr, AnimationEngine::Overrides { theme, 1 })
    {
    }
    RandomSource random { 99 };
    MemorySettingsStore settings;
    AnimationEngine engine;
};

// Lays 100 x 100 panels side by side from x = 0, so three kinds stand at 0, 100 and 200.
std::vector<PanelSlot> slotsOf(std::initializer_list<WidgetKind> kinds)
{
    std::vector<PanelSlot> slots;
    double x = 0;
    for (auto k : kinds) {
        slots.push_back(PanelSlot { .frame = { x, 0, 100, 100 }, .kind = k });
        x += 100;
    }
    return slots;
}

// Title, detail and visibility are set apart from each other, so a test can build pairs such as a
// visible overlay with no title.
ScenarioEffects overlay(std::optional<std::string> title, std::optional<std::string> detail, bool visible, bool flash)
{
    ScenarioEffects e;
    e.beat = ScenarioBeat::peak;
    e.overlayTitle = std::move(title);
    e.overlayDetail = std::move(detail);
    e.overlayVisible = visible;
    e.overlayFlash = flash;
    return e;
}

// For rectangles worked out from fractions of the bounds, where the last bits of a double may
// differ.
void expectNear(const Rect& a, const Rect& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.width, b.width, 1e-9);
    EXPECT_NEAR(a.height, b.height, 1e-9);
}

}

TEST(WarningHost, NeverTheTerminalRailsOrBanners)
{
    RandomSource random(3);
    // Three kinds that may host a warning, mixed with the three that may not.
    auto mixed = slotsOf({ WidgetKind::terminal, WidgetKind::radar, WidgetKind::lcarsRail, WidgetKind::gauge,
        WidgetKind::banner, WidgetKind::circuitBoard });
    std::map<std::optional<WidgetKind>, int> seen;
    const int n = 6000;
    // An empty optional is a key like any other here, so the stories without a host are counted in
    // the same map.
    for (int i = 0; i < n; ++i)
        ++seen[AnimationEngine::chooseWarningHost(mixed, random)];
    std::set<std::optional<WidgetKind>> kinds;
    for (auto& [k, count] : seen)
        kinds.insert(k);
    EXPECT_EQ(kinds,
        (std::set<std::optional<WidgetKind>> {
            std::nullopt, WidgetKind::radar, WidgetKind::gauge, WidgetKind::circuitBoard }));
    // 45 % of stories use the full-width overlay; the rest pick evenly.
    EXPECT_NEAR(seen[std::nullopt] / double(n), 0.45, 0.03);
    // The three allowed kinds share the remaining 55 %, about 18.3 % each, or 1100 of the 6000
    // picks.
    EXPECT_NEAR(seen[WidgetKind::radar] / double(n), 0.55 / 3, 0.03);

    // With no allowed panel, or no panel at all, the answer must be empty each time, not just in
    // 45 % of the calls.
    for (auto only : { slotsOf({ WidgetKind::terminal, WidgetKind::lcarsRail, WidgetKind::banner }),
             slotsOf({ WidgetKind::terminal }), std::vector<PanelSlot> {} })
        for (int i = 0; i < 200; ++i)
            ASSERT_FALSE(AnimationEngine::chooseWarningHost(only, random));
}

TEST(EngineLogs, LinesReachATerminalThatIsNotOnScreen)
{
    Fixture f;
    // Makes sure the terminal does not exist beforehand, so it must be ingestLogs that creates it.
    ASSERT_TRUE(f.engine.slots().empty());
    ASSERT_FALSE(f.engine.hasWidget(WidgetKind::terminal));
    f.engine.ingestLogs({ "> HEARTBEAT 01:02:03:04", "> LINK NOMINAL // LATENCY 12ms" });
    ASSERT_TRUE(f.engine.hasWidget(WidgetKind::terminal));
    // The cast to a reference throws if the widget is of another type, which fails the test at
    // once.
    auto& terminal = dynamic_cast<TerminalWidget&>(f.engine.widget(WidgetKind::terminal));
    // No tick has run, so both lines are still waiting in the queue.
    ASSERT_EQ(terminal.pendingQueue().size(), 2u);
    EXPECT_EQ(terminal.pendingQueue()[0].text, "> HEARTBEAT 01:02:03:04");
    EXPECT_EQ(terminal.pendingQueue()[0].urgency, UrgencyLevel::nominal);
    // The same widget keeps receiving.
    f.engine.ingestLogs({ "> FREQ 150.00 MHz STABLE" });
    // Read through the reference taken earlier: the second call must add to that widget, not
    // replace it.
    EXPECT_EQ(terminal.pendingQueue().size(), 3u);
}

TEST(WarningInPanel, DrawsBoxBracketsAndTexts)
{
    struct Case {
        bool preview, flash;
        double height;
        double header, title, detail;
    };
    // Text sizes follow the panel height: the title is 15 at a height of 100, 18 at 150 and 22 at
    // 300. A preview uses smaller sizes even in a panel 300 high.
    for (auto c : { Case { false, false, 300, 12, 22, 15 }, Case { false, true, 100, 12, 15, 12 },
             Case { false, false, 150, 12, 18, 12 }, Case { true, false, 300, 10, 13, 10 } }) {
        Fixture f(c.preview);
        const auto& t = f.engine.theme();
        RecordingCanvas canvas;
        // Placed away from the origin, so a label that ignored the panel's own x or y would land
        // in the wrong place.
        Rect r { 40, 60, 320, c.height };
        f.engine.drawWarningInPanel(canvas, r, overlay("COOLANT LOSS", "LOOP B", true, c.flash));

        auto fills = canvas.opsOf(Kind::fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].color, c.flash ? t.danger.withAlpha(0.94) : t.primary.withAlpha(0.88));
        auto strokes = canvas.opsOf(Kind::stroke);
        // The border comes first and the corner brackets second; the checks below rely on that
        // order.
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_EQ(strokes[0].color, t.text.withAlpha(0.85));
        EXPECT_EQ(strokes[0].lineWidth, 2);
        EXPECT_EQ(strokes[1].color, t.background.withAlpha(0.9));
        ASSERT_FALSE(strokes[1].elements.empty());
        // Top-left bracket of r inset by 4, 14 long.
        EXPECT_EQ(strokes[1].elements[0].p, (gfx::Point { 44, 60 + c.height - 4 - 14 }));

        auto labels = canvas.opsOf(Kind::textInRect);
        // Header, title, detail and footer, in that order. Each starts 14 inside the panel and is
        // 320 - 2 * 14 = 292 wide.
        ASSERT_EQ(labels.size(), 4u);
        EXPECT_EQ(labels[0].text, "\u26A0 WARNING");
        EXPECT_EQ(labels[0].rect, (Rect { 54, 60 + c.height - 32, 292, 16 }));
        EXPECT_EQ(labels[0].font.size, c.header);
        EXPECT_EQ(labels[0].color, t.background.withAlpha(0.75));
        EXPECT_EQ(labels[1].text, "COOLANT LOSS");
        // Title and detail sit on either side of the middle. In a panel 300 high midY is 210, so
        // the title starts at 214, while the detail starts at 210 - 15 - 10 = 185 and ends at 204.
        EXPECT_EQ(labels[1].rect, (Rect { 54, r.midY() + 4, 292, c.title + 6 }));
        EXPECT_DOUBLE_EQ(labels[1].font.size, c.title);
        EXPECT_EQ(labels[1].color, t.background);
        EXPECT_EQ(labels[2].text, "LOOP B");
        EXPECT_EQ(labels[2].rect, (Rect { 54, r.midY() - c.detail - 10, 292, c.detail + 4 }));
        EXPECT_DOUBLE_EQ(labels[2].font.size, c.detail);
        EXPECT_EQ(labels[2].color, t.background.withAlpha(0.9));
        EXPECT_EQ(labels[3].text, "MONITORING");
        // The footer stays 14 above the bottom edge, 60 + 14 = 74, whatever the height.
        EXPECT_EQ(labels[3].rect, (Rect { 54, 74, 292, 16 }));
        EXPECT_EQ(labels[3].color, t.background.withAlpha(0.7));
    }
}

TEST(WarningInPanel, NoTitleLeavesThePanelEmpty)
{
    Fixture f;
    RecordingCanvas canvas;
    // A missing title wins over everything else: visible and flashing, the panel still gets not
    // even a background.
    f.engine.drawWarningInPanel(canvas, { 0, 0, 300, 200 }, overlay(std::nullopt, "LOOP B", true, true));
    EXPECT_TRUE(canvas.ops().empty());
    // The canvas is still empty from the call above, so the count covers this drawing alone.
    f.engine.drawWarningInPanel(canvas, { 0, 0, 300, 200 }, overlay("TITLE", std::nullopt, true, false));
    EXPECT_EQ(canvas.opsOf(Kind::textInRect).size(), 3u); // no detail line
}

// The warning box's texts stay on one whole line: a title wider than the
// host steps its size down rather than wrap and lose its end.
TEST(WarningInPanel, LongTextsShrinkToOneLine)
{
    struct Case {
        bool preview;
        double width, height;
        const char* title;
        const char* detail;
    } cases[] = {
        { false, 260, 208, "SENSOR DESYNC ZONE 99", "AUTO-REPAIR ARMED" },
        { false, 170, 200, "CRITICAL \u2014 AUTO-REPAIR", "REROUTING PWR BUS 76%" },
        { true, 150, 100, "CRITICAL \u2014 AUTO-REPAIR", "REROUTING PWR BUS 76%" },
    };
    for (const auto& c : cases) {
        Fixture f(c.preview);
        RecordingCanvas canvas;
        // With 14 taken off on each side, a panel 170 wide leaves only 142 for the text.
        f.engine.drawWarningInPanel(canvas, { 0, 0, c.width, c.height }, overlay(c.title, c.detail, true, false));
        auto labels = canvas.opsOf(Kind::textInRect);
        ASSERT_EQ(labels.size(), 4u);
        // The recorded lines show how the text was broken. One line equal to the full text means
        // it was neither wrapped nor cut, and 8 is the smallest size accepted.
        for (const auto& l : labels) {
            ASSERT_EQ(l.lines.size(), 1u) << l.text << " in " << c.width;
            EXPECT_EQ(l.lines[0], l.text);
            EXPECT_GE(l.font.size, 8);
        }
        // 22 and 13 are the title sizes that the test above expects in panels 300 high, outside
        // and inside preview.
        EXPECT_LT(labels[1].font.size, c.preview ? 13 : 22) << c.width;
    }
}

TEST(ScenarioOverlay, BoxSizeAndPlace)
{
    struct Case {
        bool preview;
        Rect bounds;
        Rect box;
        double titleSize, detailSize;
    };
    // The box is centred, with its bottom edge 110 below the top of the wall, or 70 in a preview:
    // for 1920 x 1080, x = (1920 - 520) / 2 = 700 and y = 1080 - 110 = 970. The wide walls get a
    // width of 520, or 280 in a preview; the narrow ones get 55 % of their own, 440 of 800 and 220
    // of 400.
    for (auto c : {
             Case { false, { 0, 0, 1920, 1080 }, { 700, 970, 520, 78 }, 16, 13 },
             Case { false, { 0, 0, 800, 600 }, { 180, 490, 440, 78 }, 16, 13 },
             Case { true, { 0, 0, 725, 407 }, { 222.5, 337, 280, 52 }, 12, 10 },
             Case { true, { 0, 0, 400, 225 }, { 90, 155, 220, 52 }, 12, 10 },
         }) {
        Fixture f(c.preview, ThemeKind::neonFUI);
        const auto& t = f.engine.theme();
        for (bool flash : { false, true }) {
            RecordingCanvas canvas;
            f.engine.drawScenarioOverlay(canvas, c.bounds, overlay("GRID FAULT", "SECTOR 7", true, flash));
            auto fills = canvas.opsOf(Kind::fill);
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0].color, flash ? t.danger.withAlpha(0.92) : t.primary.withAlpha(0.82));
            auto strokes = canvas.opsOf(Kind::stroke);
            ASSERT_EQ(strokes.size(), 2u);
            EXPECT_EQ(strokes[0].color, t.background.withAlpha(0.35));
            EXPECT_EQ(strokes[0].lineWidth, 2);
            EXPECT_EQ(strokes[1].color, t.text.withAlpha(0.8));
            // These brackets stand 4 outside the box, unlike those in a panel, which are inset.
            // For the first case the path starts at x = 700 - 4 = 696 and y = 1048 + 4 - 12 =
            // 1040.
            EXPECT_NEAR(strokes[1].elements[0].p.x, c.box.minX() - 4, 1e-9);
            EXPECT_NEAR(strokes[1].elements[0].p.y, c.box.maxY() + 4 - 12, 1e-9);
            auto labels = canvas.opsOf(Kind::textInRect);
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_EQ(labels[0].text, "GRID FAULT");
            // In the first case this gives x = 714, y = 1048 - 28 = 1020 and a width of 492.
            expectNear(labels[0].rect, { c.box.minX() + 14, c.box.maxY() - 28, c.box.width - 28, 20 });
            EXPECT_EQ(labels[0].font.size, c.titleSize);
            EXPECT_EQ(labels[0].color, t.background);
            expectNear(labels[1].rect, { c.box.minX() + 14, c.box.minY() + 12, c.box.width - 28, 18 });
            EXPECT_EQ(labels[1].font.size, c.detailSize);
            EXPECT_EQ(labels[1].color, t.background.withAlpha(0.9));
        }
    }
}

TEST(ScenarioOverlay, HiddenOrUntitledDrawsNothing)
{
    Fixture f;
    // One case for each condition: a title that is not visible, even when flashing, and a visible
    // overlay without a title.
    for (const auto& e : { overlay("T", "D", false, true), overlay(std::nullopt, "D", true, false) }) {
        RecordingCanvas canvas;
        f.engine.drawScenarioOverlay(canvas, { 0, 0, 1920, 1080 }, e);
        EXPECT_TRUE(canvas.ops().empty());
    }
}

namespace {

// A laid-out 1280 x 720 wall, ready for a story. One seed feeds both the random source and the
// layout, so each seed gives a different but repeatable run.
struct StoryRun {
    explicit StoryRun(std::uint64_t seed)
        : random(seed)
        , engine(false, random, settings, nullptr, AnimationEngine::Overrides { ThemeKind::cyanHUD, seed })
    {
        engine.setBounds({ 0, 0, 1280, 720 });
        engine.regenerateLayout();
    }
    // Ticks until the running story reaches `beat`.
    bool runTo(ScenarioBeat beat)
    {
        // Gives up after 3600 ticks, which is 120 s of show time, so a story that never gets there
        // fails the caller's assertion instead of looping for ever.
        for (int i = 0; i < 30 * 120; ++i) {
            engine.tick(1.0 / 30);
            // The pointer is null while no story runs, so it is tested before the beat is read.
            if (auto* s = engine.director().scenario(); s && s->beat == beat)
                return true;
        }
        return false;
    }
    RandomSource random;
    MemorySettingsStore settings;
    AnimationEngine engine;
};

}

TEST(EngineOverlays, StoryPeakShowsOneWarningAndFramesTheWall)
{
    int hosted = 0, overlaid = 0;
    // The overlay box of a 1280 x 720 wall.
    const Rect overlayTitle { 640 - 260 + 14, 720 - 110 + 78 - 28, 520 - 28, 20 };
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        StoryRun run(seed);
        ASSERT_FALSE(run.engine.slots().empty());
        // Starts the story by name, so the run need not wait for the director to pick one.
        ASSERT_TRUE(run.engine.director().startStory("PowerOverload"));
        ASSERT_TRUE(run.runTo(ScenarioBeat::peak)) << seed;
        RecordingCanvas canvas;
        run.engine.draw(canvas, run.engine.bounds());
        const auto& effects = run.engine.currentEffects();
        ASSERT_TRUE(effects.overlayVisible && effects.overlayTitle);

        auto labels = canvas.opsOf(Kind::textInRect);
        bool warning = std::any_of(labels.begin(), labels.end(), [](auto& op) { return op.text == "\u26A0 WARNING"; });
        // The title text alone would not do, since a host panel draws the same title; only the
        // rectangle tells the two apart.
        bool box = std::any_of(labels.begin(), labels.end(),
            [&](auto& op) { return op.text == *effects.overlayTitle && op.rect == overlayTitle; });
        // Host panel and overlay exclude each other, so each branch also checks that the other
        // form is absent.
        if (auto host = run.engine.warningHostKind()) {
            ++hosted;
            EXPECT_TRUE(*host != WidgetKind::terminal && *host != WidgetKind::lcarsRail && *host != WidgetKind::banner);
            EXPECT_TRUE(warning) << seed;
            EXPECT_FALSE(box) << seed;
        } else {
            ++overlaid;
            EXPECT_FALSE(warning) << seed;
            EXPECT_TRUE(box) << seed;
        }

        ASSERT_TRUE(run.engine.director().showAlertChrome());
        auto strokes = canvas.opsOf(Kind::stroke);
        auto border = run.engine.theme().danger.withAlpha(0.55);
        // Panels and brackets add strokes of their own, so the wall's alert border is looked for
        // by width, colour and starting corner instead of by index.
        EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](auto& op) {
            return op.lineWidth == 3 && op.color == border && !op.elements.empty()
                && op.elements[0].p == gfx::Point { 2, 2 };
        })) << seed;

        // Every story line so far reached the terminal, on screen or not.
        auto& terminal = dynamic_cast<TerminalWidget&>(run.engine.widget(WidgetKind::terminal));
        // A line may be waiting, half typed or finished when the peak comes, so all three places
        // are added up; at least three lines are expected.
        EXPECT_GT(
            terminal.lines().size() + terminal.pendingQueue().size() + (terminal.currentTypingText() ? 1 : 0), 2u);
    }
    // Both forms must turn up among the 16 seeds, or one of the branches above would never have
    // been tested.
    EXPECT_GT(hosted, 0);
    EXPECT_GT(overlaid, 0);
}
