#include "Gfx/Cairo/TextInk.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    // Longer texts are not drawn in copies; their generous bound serves.
    constexpr std::size_t longestText = 16;
    // A glyph rounded to the nearest pixel lands up to half a pixel from
    // where the measured copy did, and the next glyph of the run the other
    // way: one pixel covers both, the second any subpixel placement.
    constexpr int roomPixels = 2;
}

std::optional<Rect> TextInk::box(TextRenderer& renderer, std::string_view text, const Font& font, double scale)
{
    for (const Entry& e : m_entries)
        if (e.scale == scale && e.font == font && e.text == text)
            return e.box;
    Entry& e = m_entries[m_next];
    m_next = (m_next + 1) % kept;
    e.text.assign(text);
    e.font = font;
    e.scale = scale;
    e.box = measure(renderer, text, font, scale);
    return e.box;
}

std::optional<Rect> TextInk::measure(TextRenderer& renderer, std::string_view text, const Font& font, double scale)
{
    // Whole and small scales only: the copy's foot must sit on a pixel corner.
    if (text.empty() || text.size() > longestText || !(scale >= 1 && scale <= 8) || std::floor(scale) != scale
        || !(font.size > 0 && font.size <= 256))
        return std::nullopt;
    const Size size = renderer.measure(text, font);
    // Room of two ems all round, as no glyph of a sane font reaches further.
    const int margin = static_cast<int>(std::ceil(2 * font.size * scale)) + roomPixels;
    const int width = static_cast<int>(std::ceil(size.width * scale)) + 2 * margin;
    const int height = static_cast<int>(std::ceil(size.height * scale)) + 2 * margin;
    if (!(size.width >= 0) || width > 4096 || height > 4096)
        return std::nullopt;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t words = static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height);
    m_pixels.assign(words, 0);
    CairoSurfacePtr surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(m_pixels.data()), CAIRO_FORMAT_ARGB32, width, height, stride));
    CairoPtr cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    // The canvas's own y-up frame; the foot sits on the pixel corner
    // `margin` in from the left and up from the bottom.
    cairo_translate(cr.get(), 0, height);
    cairo_scale(cr.get(), scale, -scale);
    const Point foot { margin / scale, margin / scale };
    renderer.drawAtPoints(cr.get(), text, std::span(&foot, 1), font, Color::white());
    cairo_surface_flush(surface.get());
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride / 4);
        for (int x = 0; x < width; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return Rect { 0, 0, 0, 0 };
    // Rows count down from the top; the box's y up from the foot.
    const double left = x0 - margin - roomPixels, right = x1 + 1 - margin + roomPixels;
    const double bottom = (height - (y1 + 1)) - margin - roomPixels, top = (height - y0) - margin + roomPixels;
    return Rect { left / scale, bottom / scale, (right - left) / scale, (top - bottom) / scale };
}

} // namespace gfx
