#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Engine/WallDamage.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Support/NullCanvas.hpp"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

using namespace glimmer;

namespace {

// One engine drawing into an image of its own, the way a host does.
struct Wall {
    Wall(std::uint64_t randomSeed, std::uint64_t layoutSeed, int w, int h, double scale, bool preview, ThemeKind theme,
        bool tracking)
        : random(randomSeed)
        , engine(preview, random, settings, nullptr, { theme, layoutSeed })
        , picture(w, h, scale)
    {
        engine.setDamageTracking(tracking);
        engine.setBounds({ 0, 0, double(w), double(h) });
        engine.regenerateLayout();
    }
    void frame()
    {
        engine.tick(1.0 / 30.0);
        picture.beginFrame();
        engine.draw(picture.canvas, engine.bounds());
        picture.endFrame();
    }
    const unsigned char* bytes() const { return cairo_image_surface_get_data(picture.image.surface()); }
    std::size_t size() const { return static_cast<std::size_t>(picture.image.stride()) * picture.image.height(); }

    RandomSource random;
    MemorySettingsStore settings;
    AnimationEngine engine;
    gfx::ImageCanvas picture;
};

struct DamageCase {
    const char* name;
    std::uint64_t randomSeed;
    std::uint64_t layoutSeed;
    int width, height;
    double scale;
    bool preview;
    ThemeKind theme;
    const char* story;
    // The share of the image the kept pictures may take; 0: as the canvas
    // has it. A tight one leaves panels without the picture they would keep.
    double pictureShare = 0;
};

class DamageTracking : public ::testing::TestWithParam<DamageCase> { };

} // namespace

// The wall repainted only where panels changed is, byte for byte, the wall
// repainted whole: through a story's beats, a re-layout and a theme switch.
TEST_P(DamageTracking, RepaintsExactlyWhatAWholeRepaintDraws)
{
    const DamageCase& c = GetParam();
    Wall whole(c.randomSeed, c.layoutSeed, c.width, c.height, c.scale, c.preview, c.theme, false);
    Wall damaged(c.randomSeed, c.layoutSeed, c.width, c.height, c.scale, c.preview, c.theme, true);
    ASSERT_TRUE(whole.picture.ok() && damaged.picture.ok());
    gfx::CairoCanvas& canvas = damaged.picture.canvas;
    if (c.pictureShare > 0)
        canvas.setPictureBudget(static_cast<std::size_t>(c.pictureShare * double(damaged.size())));
    if (c.story) {
        ASSERT_TRUE(whole.engine.director().startStory(c.story));
        ASSERT_TRUE(damaged.engine.director().startStory(c.story));
    }
    int partial = 0;
    for (int i = 0; i < 600; ++i) {
        if (i == 300) {
            // What a timed re-layout and a theme switch do, on both walls.
            whole.engine.switchTheme();
            damaged.engine.switchTheme();
        }
        whole.frame();
        damaged.frame();
        ASSERT_EQ(std::memcmp(whole.bytes(), damaged.bytes(), whole.size()), 0) << c.name << ", frame " << i;
        ASSERT_LE(canvas.pictureBytes(), canvas.pictureBudget()) << c.name << ", frame " << i;
        if (!damaged.engine.frameDamage().whole)
            ++partial;
    }
    // Many frames leave some panels as they were, and many changed panels
    // start from pixels kept of their unchanged first calls; otherwise this
    // proves nothing about either.
    EXPECT_GT(partial, 150) << c.name;
    EXPECT_GT(damaged.engine.picturesPutBack(), 600u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Walls, DamageTracking,
    ::testing::Values(DamageCase { "story", 4, 92, 640, 360, 1, false, ThemeKind::lcars, "PowerOverload" },
        DamageCase { "preview", 4, 5, 725, 407, 1, true, ThemeKind::phosphor, "PowerOverload" },
        DamageCase { "scale2", 9, 61, 480, 270, 2, false, ThemeKind::neonFUI, "PowerOverload" },
        DamageCase { "portraitAmbient", 3, 7, 360, 640, 1, false, ThemeKind::cyanHUD, nullptr },
        DamageCase { "fractionalScale", 6, 17, 640, 360, 1.5, false, ThemeKind::cyanHUD, nullptr },
        DamageCase { "tightBudget", 4, 92, 640, 360, 1, false, ThemeKind::lcars, "PowerOverload", 0.08 }),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DamageTrackingFrames, AWallThatDrawsTheSameTwiceReportsNothingChanged)
{
    Wall wall(1, 1, 320, 200, 1, false, ThemeKind::lcars, true);
    wall.frame();
    EXPECT_TRUE(wall.engine.frameDamage().whole); // the first frame
    // Drawn again without a tick, every panel records what it recorded.
    wall.picture.beginFrame();
    wall.engine.draw(wall.picture.canvas, wall.engine.bounds());
    wall.picture.endFrame();
    EXPECT_FALSE(wall.engine.frameDamage().whole);
    EXPECT_TRUE(wall.engine.frameDamage().rects.empty());
}

TEST(DamageTrackingFrames, ANewCanvasIsPaintedWhole)
{
    Wall wall(1, 1, 320, 200, 1, false, ThemeKind::cyanHUD, true);
    wall.frame();
    wall.frame();
    // A second image, as a double-buffered screen hands out, has never seen
    // this wall: painting only the changes would leave it mostly empty.
    gfx::ImageCanvas other(320, 200);
    other.beginFrame();
    wall.engine.draw(other.canvas, wall.engine.bounds());
    other.endFrame();
    Wall reference(1, 1, 320, 200, 1, false, ThemeKind::cyanHUD, false);
    reference.frame();
    reference.frame();
    reference.picture.beginFrame();
    reference.engine.draw(reference.picture.canvas, reference.engine.bounds());
    reference.picture.endFrame();
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(other.image.surface()), reference.bytes(), reference.size()), 0);
}

// A canvas keeps a copy of each changed panel's unchanged first calls, each
// as big as its panel; a new layout must let the old layout's copies go, or
// a place keeps the biggest panel it ever held for as long as the saver runs.
TEST(DamageTrackingFrames, ANewLayoutHandsBackTheCanvasPictures)
{
    struct Counting : testing_support::NullCanvas {
        int released = 0;
        void releasePictures() override { ++released; }
    } front, back; // a double-buffered screen's two
    WallDamage damage;
    damage.begin(front, 3);
    damage.begin(back, 3);
    const int atFirstSight = front.released;
    EXPECT_EQ(back.released, atFirstSight);
    damage.begin(front, 3);
    damage.begin(back, 3);
    EXPECT_EQ(front.released, atFirstSight); // nothing to let go within a layout
    damage.release();
    EXPECT_EQ(front.released, atFirstSight); // no canvas at hand until the next frame
    for (int frame = 0; frame < 4; ++frame) {
        damage.begin(front, 5);
        damage.begin(back, 5);
    }
    EXPECT_EQ(front.released, atFirstSight + 1);
    EXPECT_EQ(back.released, atFirstSight + 1);

    gfx::ImageCanvas image(64, 64);
    image.beginFrame();
    const gfx::Rect box { 8, 8, 16, 16 };
    ASSERT_TRUE(image.canvas.keepPicture(2, box));
    image.canvas.releasePictures();
    EXPECT_FALSE(image.canvas.putPictureBack(2, box));
}
