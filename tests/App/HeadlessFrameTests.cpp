#include "App/HeadlessFrame.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

using namespace glimmer;

namespace {

// Every pixel of a headless run's last frame, after `frames` frames.
std::vector<std::uint32_t> lastFrame(const Options& o, int frames)
{
    HeadlessFrame frame(o);
    for (int i = 0; i < frames; ++i)
        frame.stepAndDraw();
    std::vector<std::uint32_t> out;
    for (int y = 0; y < frame.run.height; ++y)
        for (int x = 0; x < frame.run.width; ++x)
            out.push_back(frame.picture.image.pixel(x, y));
    return out;
}

} // namespace

// Text caches, the cached background and the engine all live in the frame:
// state kept anywhere else (a static, a second random source) would make the
// second run of one process draw differently from the first.
TEST(HeadlessFrame, TwoRunsWithTheSameOptionsDrawTheSamePixels)
{
    const auto home = std::filesystem::temp_directory_path() / ("glimmer-frame-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    Options o;
    o.width = 640;
    o.height = 360;
    o.randomSeed = 5;
    o.seed = 0x77;
    o.theme = ThemeKind::neonFUI;
    o.story = "PowerOverload";
    auto first = lastFrame(o, 150);
    EXPECT_EQ(first, lastFrame(o, 150));
    // A wall, not an empty image: panels, text and the background.
    EXPECT_GT(std::set<std::uint32_t>(first.begin(), first.end()).size(), 50u);

    std::filesystem::remove_all(home);
}
