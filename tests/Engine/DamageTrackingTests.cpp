#include "Common/RandomSource.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Engine/SettingsStore.hpp"
#include "Engine/WallDamage.hpp"
#include "Gfx/Cairo/ImageCanvas.hpp"
#include "Gfx/RectOps.hpp"
#include "Support/NullCanvas.hpp"
#include "Widgets/WallPainter.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace glimmer;

namespace {

// One engine drawing into an image of its own, the way a host does.
struct Wall {
    Wall(std::uint64_t randomSeed, std::uint64_t layoutSeed, int w, int h, double scale, bool preview, ThemeKind theme,
        bool tracking)
        : random(randomSeed)
        , engine(preview, random, settings, nullptr, { theme, layoutSeed })
        , picture(w, h, scale)
        , back(w, h, scale)
    {
        engine.setDamageTracking(tracking);
        engine.setBounds({ 0, 0, double(w), double(h) });
        engine.regenerateLayout();
    }
    // With `alternate`, every other frame goes to the second image, as a
    // double-buffered screen hands them out.
    void frame(bool alternate = false)
    {
        engine.tick(1.0 / 30.0);
        drawn = alternate && drawn != &back ? &back : &picture;
        drawn->beginFrame();
        engine.draw(drawn->canvas, engine.bounds());
        drawn->endFrame();
    }
    const unsigned char* bytes() const { return cairo_image_surface_get_data(drawn->image.surface()); }
    std::size_t size() const { return static_cast<std::size_t>(picture.image.stride()) * picture.image.height(); }

    RandomSource random;
    MemorySettingsStore settings;
    AnimationEngine engine;
    gfx::ImageCanvas picture;
    gfx::ImageCanvas back;
    gfx::ImageCanvas* drawn = &picture;
};

// What a screen shows when it takes only the rects each frame changed.
struct Screen {
    explicit Screen(const Wall& wall)
        : pixels(wall.size())
        , stride(static_cast<std::size_t>(wall.picture.image.stride()))
        , width(wall.picture.image.width())
        , height(wall.picture.image.height())
        , scale(wall.picture.scale)
        , heightPoints(wall.picture.heightPoints)
    {
    }
    // The pixels of one rect, in points, rounded outwards as the hosts do.
    void take(const unsigned char* from, const gfx::Rect& r)
    {
        int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale)));
        int y0 = std::max(0, static_cast<int>(std::floor((heightPoints - r.maxY()) * scale)));
        int x1 = std::min(width, static_cast<int>(std::ceil(r.maxX() * scale)));
        int y1 = std::min(height, static_cast<int>(std::ceil((heightPoints - r.minY()) * scale)));
        if (x1 <= x0 || y1 <= y0)
            return;
        for (int y = y0; y < y1; ++y)
            std::memcpy(pixels.data() + std::size_t(y) * stride + 4 * std::size_t(x0),
                from + std::size_t(y) * stride + 4 * std::size_t(x0), 4 * std::size_t(x1 - x0));
    }
    void show(const Wall& wall)
    {
        const FrameDamage& damage = wall.engine.frameDamage();
        if (damage.whole)
            take(wall.bytes(), { 0, 0, width / scale, heightPoints });
        else
            for (const auto& r : damage.rects)
                take(wall.bytes(), r);
    }

    std::vector<unsigned char> pixels;
    std::size_t stride;
    int width, height;
    double scale, heightPoints;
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
    // Two images drawn in turn, as a double-buffered screen hands out.
    bool alternate = false;
    // Every this many frames the canvas lets its pictures go; 0: never.
    int losePicturesEvery = 0;
    // Changed panels put their pictures back only in part, often. A story's
    // alert border or overlay box over most panels takes them whole.
    bool inPart = false;
    // Threads playing the panels; with two, they share every frame.
    int threads = 2;
};

class DamageTracking : public ::testing::TestWithParam<DamageCase> { };

} // namespace

// The wall repainted only where panels changed is, byte for byte, the wall
// repainted whole: through a story's beats, a re-layout and a theme switch.
// So is a screen that takes only the rects each frame reports as changed.
TEST_P(DamageTracking, RepaintsExactlyWhatAWholeRepaintDraws)
{
    const DamageCase& c = GetParam();
    Wall whole(c.randomSeed, c.layoutSeed, c.width, c.height, c.scale, c.preview, c.theme, false);
    Wall damaged(c.randomSeed, c.layoutSeed, c.width, c.height, c.scale, c.preview, c.theme, true);
    ASSERT_TRUE(whole.picture.ok() && damaged.picture.ok() && damaged.back.ok());
    damaged.engine.setDrawThreads(c.threads, true);
    for (gfx::ImageCanvas* image : { &damaged.picture, &damaged.back })
        if (c.pictureShare > 0)
            image->canvas.setPictureBudget(static_cast<std::size_t>(c.pictureShare * double(damaged.size())));
    if (c.story) {
        ASSERT_TRUE(whole.engine.director().startStory(c.story));
        ASSERT_TRUE(damaged.engine.director().startStory(c.story));
    }
    Screen screen(damaged);
    int partial = 0;
    for (int i = 0; i < 600; ++i) {
        if (i == 300) {
            // What a timed re-layout and a theme switch do, on both walls.
            whole.engine.switchTheme();
            damaged.engine.switchTheme();
        }
        if (c.losePicturesEvery > 0 && i % c.losePicturesEvery == 0)
            damaged.picture.canvas.releasePictures();
        whole.frame();
        damaged.frame(c.alternate);
        screen.show(damaged);
        ASSERT_EQ(std::memcmp(whole.bytes(), damaged.bytes(), whole.size()), 0) << c.name << ", frame " << i;
        ASSERT_EQ(std::memcmp(whole.bytes(), screen.pixels.data(), whole.size()), 0)
            << c.name << ", the screen, frame " << i;
        const gfx::CairoCanvas& canvas = damaged.drawn->canvas;
        ASSERT_LE(canvas.pictureBytes(), canvas.pictureBudget()) << c.name << ", frame " << i;
        if (!damaged.engine.frameDamage().whole)
            ++partial;
    }
    // Many frames leave some panels as they were, and many changed panels
    // start from pixels kept of their unchanged first calls, most of them
    // put back only where the calls after them ink; otherwise this proves
    // nothing about either.
    EXPECT_GT(partial, 150) << c.name;
    EXPECT_GT(damaged.engine.picturesPutBack(), 600u) << c.name;
    if (c.threads > 1) {
        EXPECT_GT(damaged.engine.framesShared(), 300u) << c.name << ": the second thread seldom helped";
    }
    if (c.alternate) {
        EXPECT_EQ(damaged.engine.picturePartsPutBack(), 0u) << c.name << ": neither image shows the frame before";
    } else if (c.inPart) {
        EXPECT_GT(damaged.engine.picturePartsPutBack(), damaged.engine.picturesPutBack() / 2) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, DamageTracking,
    ::testing::Values(DamageCase { "story", 4, 92, 640, 360, 1, false, ThemeKind::lcars, "PowerOverload" },
        // A bit grid's glyphs drawn again a few at a time leave what the
        // whole grid's run of them does.
        DamageCase {
            "previewBitGrid", 4, 92, 725, 407, 1, true, ThemeKind::cyanHUD, "PowerOverload", 0, false, 0, false, 1 },
        DamageCase { "preview", 4, 5, 725, 407, 1, true, ThemeKind::phosphor, "PowerOverload", 0, false, 0, true, 1 },
        DamageCase { "scale2", 9, 61, 480, 270, 2, false, ThemeKind::neonFUI, "PowerOverload" },
        DamageCase { "portraitAmbient", 3, 7, 360, 640, 1, false, ThemeKind::cyanHUD, nullptr, 0, false, 0, true },
        DamageCase {
            "fractionalScale", 6, 17, 640, 360, 1.5, false, ThemeKind::cyanHUD, nullptr, 0, false, 0, true, 1 },
        DamageCase { "tightBudget", 4, 92, 640, 360, 1, false, ThemeKind::lcars, "PowerOverload", 0.08 },
        DamageCase { "doubleBuffered", 4, 92, 640, 360, 1, false, ThemeKind::lcars, "PowerOverload", 0, true },
        // A panel whose ink shrinks leaves pixels on the image a frame
        // further behind, past where the frame before inked.
        DamageCase {
            "doubleBufferedShrinkingInk", 4, 92, 640, 360, 1, false, ThemeKind::neonFUI, "PowerOverload", 0, true },
        DamageCase { "lostPictures", 6, 17, 640, 360, 1.5, false, ThemeKind::cyanHUD, nullptr, 0, false, 37, true }),
    [](const auto& p) { return std::string(p.param.name); });

// A story's overlay box flashes over the panels at its peak: each flash
// repaints the box and the panels under it, not the wall.
TEST(DamageTrackingFrames, AFlashingOverlayRepaintsItsBoxAlone)
{
    Wall wall(4, 92, 640, 360, 1, false, ThemeKind::lcars, true);
    ASSERT_TRUE(wall.engine.director().startStory("PowerOverload"));
    int whole = 0, boxOnly = 0;
    for (int i = 0; i < 300; ++i) {
        wall.frame();
        const FrameDamage& damage = wall.engine.frameDamage();
        if (i < 100) // the first frame, the story's re-layout and its rising beat
            continue;
        whole += damage.whole;
        const gfx::Rect box = WallPainter::scenarioOverlayInk(wall.engine.bounds(), wall.engine.wallLook());
        boxOnly += !damage.whole && std::any_of(damage.rects.begin(), damage.rects.end(), [&](const gfx::Rect& r) {
            return r.width >= box.width && r.height >= box.height;
        });
    }
    EXPECT_EQ(whole, 0);
    EXPECT_GT(boxOnly, 10);
}

// A few bits flip in a wide grid: the grid is repainted, and reported, only
// around the cells that changed, over its picture put back there, and the
// wall stays byte for byte what a whole repaint draws.
TEST(DamageTrackingFrames, FlippedBitsRepaintOnlyTheirCells)
{
    Wall whole(4, 92, 960, 540, 1, false, ThemeKind::lcars, false);
    Wall damaged(4, 92, 960, 540, 1, false, ThemeKind::lcars, true);
    damaged.engine.setDrawThreads(1, true);
    const auto& slots = damaged.engine.slots();
    const auto bits
        = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return s.kind == WidgetKind::bitStream; });
    ASSERT_NE(bits, slots.end()) << "the wall has no bit stream";
    int small = 0;
    for (int i = 0; i < 240; ++i) {
        whole.frame();
        damaged.frame();
        ASSERT_EQ(std::memcmp(whole.bytes(), damaged.bytes(), whole.size()), 0) << "frame " << i;
        const FrameDamage& damage = damaged.engine.frameDamage();
        double inGrid = 0;
        for (const gfx::Rect& r : damage.rects) {
            const gfx::Rect in = gfx::intersect(r, bits->frame);
            inGrid += in.isEmpty() ? 0 : in.width * in.height;
        }
        small += !damage.whole && inGrid > 0 && inGrid < 0.1 * bits->frame.width * bits->frame.height;
    }
    EXPECT_GT(damaged.engine.panelsPatched(), 20u);
    EXPECT_GT(small, 20);
}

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

namespace {

// Two panels drawn by hand, played the way the engine plays a wall: a dial
// face of many calls with a needle on it, and a still panel beside it.
struct HandWall {
    explicit HandWall(std::optional<gfx::Rect> topBox)
        : box(topBox)
    {
    }
    void record(gfx::Canvas& face, gfx::Canvas& still, gfx::Canvas& top, int step, bool faceChanges) const
    {
        face.setFillColor(gfx::Color::rgb(0.2, faceChanges && step % 2 ? 0.4 : 0.3, 0.3));
        face.fillRect({ 10, 10, 80, 80 });
        for (int tick = 0; tick < 12; ++tick) {
            face.setFillColor(gfx::Color::rgb(0.8, 0.8, 0.8, 0.5));
            face.fillRect({ 14.5 + 6 * tick, 80, 2, 6 });
        }
        face.setFillColor(gfx::Color::rgb(1, 0, 0, 0.7));
        face.fillRect({ 20.5 + step, 40, 4, 4 });
        still.setFillColor(gfx::Color::rgb(0, 0, 1));
        still.fillRect({ 110, 10, 80, 80 });
        if (box) {
            top.setFillColor(gfx::Color::rgb(1, 1, 0, 0.5));
            top.fillRect(*box);
        }
    }
    void background(gfx::Canvas& c) const
    {
        c.setFillColor(gfx::Color::rgb(0.1, 0.1, 0.1));
        c.fillRect({ 0, 0, 200, 100 });
    }
    void frame(int step, bool faceChanges)
    {
        gfx::Canvas& c = image.canvas;
        image.beginFrame();
        damage.begin(c, 2);
        record(damage.panel(0), damage.panel(1), damage.top(), step, faceChanges);
        std::vector<gfx::Rect> boxes;
        if (box)
            boxes.push_back(*box);
        damage.settle(c, 1, {}, boxes);
        auto restoreUnder = [&](const gfx::Rect& r) {
            gfx::CanvasStateSaver saver(c);
            c.clipToRect(r);
            background(c);
        };
        auto replay = [&](std::size_t i) {
            if (!damage.replayPanel(i, c)) {
                restoreUnder(damage.area(i));
                damage.replayPanel(i, c);
            }
        };
        if (damage.repaintWhole()) {
            background(c);
            replay(0);
            replay(1);
            damage.topPicture().replay(c);
        } else if (!damage.repaint().empty()) {
            for (const auto& r : damage.restore())
                restoreUnder(r);
            for (std::size_t i = 0; i < 2; ++i)
                if (damage.touches(i))
                    replay(i);
            gfx::CanvasStateSaver saver(c);
            gfx::Path clip;
            for (const auto& r : damage.repaint())
                clip.appendRect(r);
            c.clipToPath(clip);
            damage.topPicture().replay(c);
        }
        image.endFrame();

        reference.beginFrame();
        background(reference.canvas);
        record(reference.canvas, reference.canvas, reference.canvas, step, faceChanges);
        reference.endFrame();
    }
    bool samePixels() const
    {
        return std::memcmp(cairo_image_surface_get_data(image.image.surface()),
                   cairo_image_surface_get_data(reference.image.surface()),
                   static_cast<std::size_t>(image.image.stride()) * image.image.height())
            == 0;
    }

    std::optional<gfx::Rect> box;
    gfx::ImageCanvas image { 200, 100 };
    gfx::ImageCanvas reference { 200, 100 };
    WallDamage damage;
};

struct NeedleCase {
    const char* name;
    bool faceChanges;
    std::optional<gfx::Rect> box;
    // Only where the needle was and is, or all of the dial.
    bool onlyTheNeedle;
};

class NeedleDamage : public ::testing::TestWithParam<NeedleCase> { };

} // namespace

// A panel whose last calls alone change is repainted, and reported, only
// where those calls ink now and inked last frame; a top box restored over
// it, or a change in its first call, takes all of it again.
TEST_P(NeedleDamage, OnlyWhatMovedIsRepaintedAndReported)
{
    const NeedleCase& c = GetParam();
    HandWall wall(c.box);
    const gfx::Rect dial { 9, 9, 82, 82 };
    std::uint64_t partsBefore = 0;
    for (int step = 0; step < 40; ++step) {
        wall.frame(step, c.faceChanges);
        ASSERT_TRUE(wall.samePixels()) << c.name << ", frame " << step;
        if (step < 20) {
            partsBefore = wall.damage.picturePartsPutBack();
            continue; // the dial earns its picture, the needle reaches the box
        }
        // The needle, half a pixel of room around it, now and a step back.
        const gfx::Rect needle { 19.0 + step, 39.5, 6, 5 };
        const gfx::Rect expected = c.onlyTheNeedle ? wall.image.canvas.pixelAligned(needle) : dial;
        const FrameDamage& changed = wall.damage.changed();
        ASSERT_FALSE(changed.whole) << c.name;
        ASSERT_EQ(changed.rects.size(), 1u) << c.name;
        EXPECT_EQ(changed.rects[0], c.faceChanges ? dial : wall.image.canvas.pixelAligned(needle)) << c.name;
        EXPECT_EQ(wall.damage.isNarrowed(0), c.onlyTheNeedle) << c.name;
        ASSERT_FALSE(wall.damage.repaint().empty()) << c.name;
        EXPECT_EQ(wall.damage.repaint()[0], expected) << c.name;
    }
    EXPECT_EQ(wall.damage.picturePartsPutBack() > partsBefore, c.onlyTheNeedle) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Dials, NeedleDamage,
    ::testing::Values(NeedleCase { "needle", false, std::nullopt, true },
        NeedleCase { "boxAwayFromTheNeedle", false, gfx::Rect { 60, 60, 40, 20 }, true },
        NeedleCase { "boxOverTheNeedle", false, gfx::Rect { 30, 30, 60, 20 }, false },
        NeedleCase { "faceChanges", true, std::nullopt, false }),
    [](const auto& p) { return std::string(p.param.name); });
