#include "Common/RandomSource.hpp"
#include "Engine/SettingsStore.hpp"
#include "Support/RecordingCanvas.hpp"
#include "View/GlimmerdeckView.hpp"
#include "Widgets/BannerWidget.hpp"

#include <algorithm>

#include <gtest/gtest.h>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct BannerTest : ::testing::Test {
    RandomSource random { 2 };

    static RenderContext context(const ThemePalette& theme, UrgencyLevel u,
        std::optional<std::string_view> banner = std::nullopt, std::string_view status = "ALL SYSTEMS NOMINAL")
    {
        return { .theme = theme, .urgency = u, .bannerText = banner, .statusPhrase = status };
    }
    // Perceived brightness, enough to compare two fills under dark text.
    static double luma(gfx::Color c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }
};

} // namespace

TEST_F(BannerTest, StripTakesTheUrgencyColour)
{
    ThemePalette theme = ThemePalette::palette(ThemeKind::cyanHUD);
    struct Row {
        UrgencyLevel urgency;
        gfx::Color colour;
    };
    for (auto row : { Row { UrgencyLevel::nominal, theme.primary }, Row { UrgencyLevel::elevated, theme.warning },
             Row { UrgencyLevel::critical, theme.danger }, Row { UrgencyLevel::resolved, theme.success } }) {
        BannerWidget w(random);
        w.update(0.1, context(theme, row.urgency)); // inside the bright phase when critical
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 1000, 1900, 36 }, context(theme, row.urgency));
        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].color, row.colour.withAlpha(0.9)) << toString(row.urgency);
        // A plain rectangle outside the LCARS theme.
        EXPECT_EQ(fills[0].elements.size(), 5u);
        EXPECT_EQ(fills[0].elements[0].p, (gfx::Point { 0, 1000 }));
    }
}

TEST_F(BannerTest, TextChoiceAndInset)
{
    ThemePalette theme = ThemePalette::palette(ThemeKind::neonFUI);
    struct Row {
        const char* name;
        std::optional<std::string_view> banner;
        std::string_view status;
        double height;
        bool preview;
        const char* text; // nothing drawn when null
        gfx::Rect box;
        double size;
    };
    const Row rows[] = {
        // 36 high: an 18-point box, centred.
        { "banner text", "REACTOR SCRAM", "STATUS", 36, false, "REACTOR SCRAM", { 12, 209, 476, 18 }, 15 },
        { "status when no banner", std::nullopt, "SCAN NOMINAL", 36, true, "SCAN NOMINAL", { 12, 209, 476, 18 }, 12 },
        // Lower than 18 points: no vertical inset.
        { "short strip", "LOW", "STATUS", 14, false, "LOW", { 12, 200, 476, 14 }, 15 },
        { "empty banner draws nothing", "", "STATUS", 36, false, nullptr, {}, 0 },
        { "empty status draws nothing", std::nullopt, "", 36, false, nullptr, {}, 0 },
    };
    for (const auto& row : rows) {
        BannerWidget w(random);
        RecordingCanvas canvas;
        RenderContext c = context(theme, UrgencyLevel::elevated, row.banner, row.status);
        c.isPreview = row.preview;
        w.draw(canvas, { 0, 200, 500, row.height }, c);
        auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        if (!row.text) {
            EXPECT_TRUE(texts.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << row.name;
        EXPECT_EQ(texts[0].text, row.text) << row.name;
        EXPECT_EQ(texts[0].rect, row.box) << row.name;
        EXPECT_EQ(texts[0].font.size, row.size) << row.name;
        EXPECT_EQ(texts[0].color, theme.background) << row.name;
    }
}

TEST_F(BannerTest, LCARSStripIsAPill)
{
    ThemePalette theme = ThemePalette::palette(ThemeKind::lcars);
    BannerWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, { 10, 500, 900, 40 }, context(theme, UrgencyLevel::nominal));
    auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
    ASSERT_EQ(fills.size(), 1u);
    const auto& e = fills[0].elements;
    // The flat runs stop a half-height short of each end; the ends are curves.
    EXPECT_EQ(e[0].p, (gfx::Point { 30, 500 }));
    EXPECT_EQ(e[1].p, (gfx::Point { 890, 500 }));
    EXPECT_EQ(e[2].op, gfx::Path::Op::curve);
    EXPECT_EQ(e[2].p, (gfx::Point { 910, 520 }));
    EXPECT_EQ(e[3].op, gfx::Path::Op::line);
    EXPECT_EQ(e[3].p, (gfx::Point { 910, 520 })); // no straight side at all
    EXPECT_EQ(fills[0].color, theme.primary.withAlpha(0.9));
}

TEST_F(BannerTest, CriticalStripPulsesCalmlyInALighterDanger)
{
    for (auto kind : allThemeKinds) {
        ThemePalette theme = ThemePalette::palette(kind);
        BannerWidget w(random);
        RenderContext critical = context(theme, UrgencyLevel::critical);
        gfx::Color bright = theme.danger, second {};
        int changes = 0;
        bool last = false;
        // Ten seconds at 30 frames a second.
        for (int f = 0; f < 300; ++f) {
            w.update(1.0 / 30, critical);
            if (f > 0 && w.flash() != last)
                ++changes;
            last = w.flash();
            if (!w.flash())
                second = w.fillColor(critical);
            else
                EXPECT_EQ(w.fillColor(critical), bright);
        }
        // Two phase changes a second, no faster.
        EXPECT_GE(changes, 19) << toString(kind);
        EXPECT_LE(changes, 20) << toString(kind);
        // The second colour is a lighter danger, so the dark text stays
        // at least as readable as on the danger colour itself.
        EXPECT_NE(second, bright) << toString(kind);
        EXPECT_GT(luma(second), luma(bright)) << toString(kind);
        EXPECT_GE(second.r, bright.r);
        EXPECT_GE(second.g, bright.g);
        EXPECT_GE(second.b, bright.b);

        // Any other urgency stops the pulse at once.
        for (auto u : { UrgencyLevel::nominal, UrgencyLevel::elevated, UrgencyLevel::resolved }) {
            for (int f = 0; f < 60; ++f) {
                w.update(1.0 / 30, context(theme, u));
                ASSERT_FALSE(w.flash());
                ASSERT_EQ(w.fillColor(context(theme, u)), theme.urgencyColor(u));
            }
        }
    }
}

// A story that focuses the banner gets its strip from the next layout, which
// here is made because the view changed size mid-story.
TEST(BannerStrip, AppearsOnALayoutMadeDuringAStoryThatFocusesIt)
{
    ManualClock clock { 100 };
    RandomSource random { 21 };
    MemorySettingsStore settings;
    GlimmerdeckView view { gfx::Rect { 0, 0, 1280, 720 }, false, clock, random, settings };
    auto isBanner = [](const PanelSlot& s) { return s.kind == WidgetKind::banner; };
    auto hasBanner = [&] { return std::ranges::any_of(view.engine().slots(), isBanner); };
    view.startAnimation();
    clock.advance(1.0 / 30);
    view.animateOneFrame();
    ASSERT_FALSE(view.engine().slots().empty());
    EXPECT_FALSE(hasBanner());

    ASSERT_TRUE(view.engine().director().startStory("PowerOverload"));
    clock.advance(1.0 / 30);
    view.animateOneFrame();
    EXPECT_FALSE(hasBanner()); // the story alone does not re-lay the wall

    view.setBounds({ 0, 0, 1920, 1080 });
    clock.advance(1.0 / 30);
    view.animateOneFrame();
    ASSERT_TRUE(hasBanner());
    const auto& slots = view.engine().slots();
    gfx::Rect strip = std::ranges::find_if(slots, isBanner)->frame;
    EXPECT_GT(strip.width, 1800);
    EXPECT_GT(strip.minY(), 1000);
    for (const auto& slot : slots) {
        if (slot.kind != WidgetKind::banner) {
            EXPECT_LT(slot.frame.maxY(), strip.minY()) << toString(slot.kind);
        }
    }

    // Drawn in the rising beat's colour, carrying the story's banner text
    // (the overlay says it too; the strip's copy is the one inside the strip).
    gfx::RecordingCanvas canvas;
    view.draw(canvas);
    const ThemePalette& theme = view.engine().theme();
    auto inStrip = [&](const gfx::RecordingCanvas::Op& op) {
        return op.text == "POWER OVERLOAD" && op.rect.minY() >= strip.minY() && op.rect.maxY() <= strip.maxY();
    };
    auto texts = canvas.opsOf(gfx::RecordingCanvas::Kind::textInRect);
    auto text = std::ranges::find_if(texts, inStrip);
    ASSERT_NE(text, texts.end());
    EXPECT_EQ(text->color, theme.background);
    auto fills = canvas.opsOf(gfx::RecordingCanvas::Kind::fill);
    EXPECT_TRUE(std::ranges::any_of(fills, [&](const auto& op) {
        return op.color == theme.warning.withAlpha(0.9) && !op.elements.empty() && op.elements[0].p.y == strip.minY();
    }));
}
