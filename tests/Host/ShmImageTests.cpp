// Before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "Host/ShmImage.hpp"
#include "Processes.hpp"
#include "Support/Eventually.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <cstring>

using namespace glimmer;
using namespace glimmer::test;
using testing_support::eventually;

namespace {

constexpr int width = 320;
constexpr int height = 200;

// Fills the half-open box [x0, x1) by [y0, y1) in the image's own memory; nothing reaches the
// window until put() is called. Pixels are four bytes each and rows are stride() bytes apart: with
// a stride of 1280, pixel (10, 30) starts at 30 * 1280 + 4 * 10 = 38440.
void paint(ShmImage& image, std::uint32_t colour, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::memcpy(image.data() + static_cast<std::ptrdiff_t>(y) * image.stride() + 4 * x, &colour, 4);
}

// Reads a pixel back from the image's memory, not from the window. The mask drops the top byte,
// which carries no colour at depth 24.
std::uint32_t stored(const ShmImage& image, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, image.data() + static_cast<std::ptrdiff_t>(y) * image.stride() + 4 * x, 4);
    return v & 0xFFFFFF;
}

// The parameter is the allow-shared-memory flag given to ShmImage::create, so the same test body
// covers both the move and the refusal to move.
class ShmImageOnXvfb : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok());
        display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        gc = XCreateGC(display, root, 0, nullptr);
        std::string error;
        image = ShmImage::create(display, DefaultVisual(display, DefaultScreen(display)),
            DefaultDepth(display, DefaultScreen(display)), width, height, GetParam(), error);
        ASSERT_TRUE(image) << error;
    }
    void TearDown() override
    {
        // The image was created on this connection, so it goes while the connection is still open.
        // TearDown also runs after a failed assertion in SetUp, hence the check for a null
        // display.
        image.reset();
        if (display) {
            XFreeGC(display, gc);
            XCloseDisplay(display);
        }
    }

    // The root window shows `colour` inside the box and `outside` around it.
    ::testing::AssertionResult shows(std::uint32_t colour, int x0, int y0, int x1, int y1, std::uint32_t outside)
    {
        XSync(display, False);
        XImage* shot = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!shot)
            return ::testing::AssertionFailure() << "cannot read the window";
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        // Samples rows 0, 7, ... 196 and columns 0, 5, ... 315 instead of fetching 64000 pixels
        // one by one. Both loops stop at the first mismatch, because `result` then converts to
        // false.
        for (int y = 0; y < height && result; y += 7)
            for (int x = 0; x < width && result; x += 5) {
                bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                auto want = inside ? colour : outside;
                auto got = static_cast<std::uint32_t>(XGetPixel(shot, x, y) & 0xFFFFFF);
                if (got != want)
                    result = ::testing::AssertionFailure() << std::hex << "at " << std::dec << x << "," << y << std::hex
                                                           << ": 0x" << got << ", not 0x" << want;
            }
        XDestroyImage(shot);
        return result;
    }

    // As large as the image, so that reading width by height pixels stays inside the root window;
    // XGetImage fails on an area that reaches beyond it.
    XvfbServer server { "320x200x24" };
    Display* display = nullptr;
    Window root = 0;
    GC gc = nullptr;
    std::unique_ptr<ShmImage> image;
};

// Frames go over the connection from the start, show unchanged while the
// server is primed (which never shows), and the pixels move into shared
// memory intact, from where whole and partial puts still show.
TEST_P(ShmImageOnXvfb, ShowsEveryFrameBeforeDuringAndAfterTheMoveIntoSharedMemory)
{
    const bool allowShm = GetParam();
    paint(*image, 0xFF0000, 0, 0, width, height);
    image->put(root, gc);
    EXPECT_FALSE(image->usesShm());
    EXPECT_TRUE(shows(0xFF0000, 0, 0, width, height, 0));

    ASSERT_EQ(image->startSharing(), allowShm);
    std::uint32_t colour = 0x100000;
    // At 23 rows a step the 200 rows take 9 steps, so 40 is a generous bound. Without shared
    // memory the segment never gets ready and the loop runs to that bound.
    for (int step = 0; step < 40 && !image->segmentReady(); ++step) {
        // A new colour each step, 0x100101 then 0x100202 and so on, makes a stale frame show up as
        // a mismatch. The red around the box still comes from the first whole put, so priming that
        // painted anything would be caught too.
        colour += 0x000101;
        paint(*image, colour, 0, 20, 100, 60);
        image->put(root, gc, 0, 20, 100, 40, true);
        image->primeServer(root, static_cast<std::size_t>(width) * 4 * 23); // 23 rows a step
        ASSERT_TRUE(shows(colour, 0, 20, 100, 60, 0xFF0000)) << "step " << step;
    }
    if (!allowShm) {
        EXPECT_FALSE(image->segmentReady());
        image->moveIntoSegment();
        EXPECT_FALSE(image->usesShm());
        return;
    }
    ASSERT_TRUE(eventually([&] { return image->segmentReady(); }));

    // Kept for comparison, since data() must point elsewhere after the move. The pixel checks come
    // after dropOwnPixels() so that they read the new memory.
    const unsigned char* before = image->data();
    image->moveIntoSegment();
    image->dropOwnPixels();
    ASSERT_TRUE(image->usesShm());
    EXPECT_NE(image->data(), before);
    EXPECT_EQ(stored(*image, 10, 30), colour);
    // The far corner was last painted in the first frame, so it proves that the whole image moved
    // and not just the box put last.
    EXPECT_EQ(stored(*image, width - 1, height - 1), 0xFF0000u);

    paint(*image, 0x0000FF, 0, 0, width, height);
    image->put(root, gc);
    EXPECT_TRUE(shows(0x0000FF, 0, 0, width, height, 0));
    paint(*image, 0x00FF00, 200, 150, 260, 190);
    image->put(root, gc, 200, 150, 60, 40, true);
    EXPECT_TRUE(shows(0x00FF00, 200, 150, 260, 190, 0x0000FF));
}

INSTANTIATE_TEST_SUITE_P(Host, ShmImageOnXvfb, ::testing::Values(true, false),
    [](const auto& p) { return std::string(p.param ? "shared" : "connectionOnly"); });

} // namespace
