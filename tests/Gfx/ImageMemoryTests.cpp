#include "Gfx/Cairo/ImageMemory.hpp"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace gfx;

// Full-screen images take their pixels from a mapping of their own, on a huge
// page boundary; small ones stay with Cairo. Both must be plain, zeroed,
// drawable images of the size and stride Cairo would give.
TEST(ImageMemory, ImagesOfEverySizeAreZeroedAndDrawable)
{
    struct Case {
        int width, height;
        bool mapped;
    };
    for (Case c : { Case { 3840, 2160, true }, Case { 1920, 1080, true }, Case { 725, 407, false } }) {
        cairo_surface_t* s = ImageMemory::createSurface(CAIRO_FORMAT_RGB24, c.width, c.height);
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(s), c.width);
        EXPECT_EQ(cairo_image_surface_get_stride(s), cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, c.width));
        unsigned char* data = cairo_image_surface_get_data(s);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % (2u << 20) == 0, c.mapped) << c.width;
        const std::size_t last = static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * (c.height - 1);
        EXPECT_EQ(data[0] | data[last], 0);

        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, c.width - 1, c.height - 1, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        std::uint32_t px;
        std::memcpy(&px, data + last + 4 * (c.width - 1), 4);
        EXPECT_EQ(px & 0xFFFFFFu, 0xFF0000u);
        cairo_surface_destroy(s);
    }
}
