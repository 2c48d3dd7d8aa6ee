#include "Gfx/Cairo/PixelSizeFonts.hpp"

#include "Gfx/Cairo/MaskBlend.hpp"

#include <cmath>

namespace gfx {

namespace {
    // Far below the size where Cairo stops drawing glyphs from bitmaps and
    // fills their outlines instead.
    constexpr double maxPixelSize = 2048;
    // A 16.16 transform left over after the size is divided out is the
    // identity when each of its scales is this close to 1.
    constexpr double shapeSlack = 0x1p-20;
}

void PixelSizeFonts::ScaledFontRelease::operator()(cairo_scaled_font_t* font) const noexcept
{
    cairo_scaled_font_destroy(font);
}

PixelSizeFonts::PixelSizeFonts(cairo_scaled_font_t* base)
    : m_base(base)
    , m_baseOptions(cairo_font_options_create())
    , m_options(cairo_font_options_create())
{
    if (!m_base || cairo_scaled_font_status(m_base) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_scaled_font_get_font_options(m_base, m_baseOptions.get());
    // The argument below holds for the FreeType backend alone. Variations
    // would make merging options allocate on every draw.
    m_usable = cairo_scaled_font_get_type(m_base) == CAIRO_FONT_TYPE_FT
        && cairo_font_options_status(m_baseOptions.get()) == CAIRO_STATUS_SUCCESS
        && cairo_font_options_status(m_options.get()) == CAIRO_STATUS_SUCCESS
        && cairo_font_options_get_variations(m_baseOptions.get()) == nullptr;
}

PixelSizeFonts::~PixelSizeFonts() = default;

bool PixelSizeFonts::show(cairo_t* cr, cairo_glyph_t* glyphs, int count, std::uint64_t frame)
{
    if (!m_usable || count <= 0)
        return false;
    // Most text is not zoomed at all: that is told first.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy != 0 || ctm.yx != 0 || (ctm.xx == 1 && ctm.yy == 1))
        return false;
    // Only the image compositor is known to put glyphs on whole pixels; a
    // recording would keep this font and replay it under other transforms.
    cairo_surface_t* target = MaskBlend::plainImage(cr);
    if (!target)
        return false;

    // The glyph size Cairo's FreeType backend derives from the font matrix
    // and the transform, step by step as it does: the basis scale factors,
    // then their 26.6 values. Both must round alike and leave no shape.
    cairo_matrix_t fontMatrix;
    cairo_scaled_font_get_font_matrix(m_base, &fontMatrix);
    cairo_matrix_t scale;
    cairo_matrix_multiply(&scale, &fontMatrix, &ctm);
    if (scale.xy != 0 || scale.yx != 0 || !(scale.xx > 0) || !(scale.yy > 0))
        return false;
    const double xScale = std::hypot(scale.xx, scale.yx);
    const double yScale = (scale.xx * scale.yy - scale.yx * scale.xy) / xScale;
    // Below a pixel the backend clamps the size and keeps the rest as a
    // shape, which only the original transform reproduces.
    if (!(xScale >= 1 && yScale >= 1 && xScale <= maxPixelSize && yScale <= maxPixelSize))
        return false;
    const long size = static_cast<long>(xScale * 64.0 + .5);
    if (size != static_cast<long>(yScale * 64.0 + .5))
        return false;
    cairo_matrix_t shape = scale;
    cairo_matrix_scale(&shape, 1 / xScale, 1 / yScale);
    if (std::abs(shape.xx - 1) > shapeSlack || std::abs(shape.yy - 1) > shapeSlack)
        return false;

    // The font Cairo would look up merges the target's options under the
    // font's own.
    cairo_surface_get_font_options(target, m_options.get());
    cairo_font_options_merge(m_options.get(), m_baseOptions.get());
    cairo_scaled_font_t* font = slotFor(size, frame);
    if (!font)
        return false;

    // Device positions through the same matrices and calls as Cairo's own
    // glyph transform; under the identity they are taken as they are.
    cairo_matrix_t toDevice, identity;
    cairo_matrix_init_identity(&identity);
    cairo_matrix_init_translate(&toDevice, fontMatrix.x0, fontMatrix.y0);
    cairo_matrix_multiply(&toDevice, &toDevice, &ctm);
    cairo_matrix_multiply(&toDevice, &toDevice, &identity);
    for (int i = 0; i < count; ++i)
        cairo_matrix_transform_point(&toDevice, &glyphs[i].x, &glyphs[i].y);

    cairo_identity_matrix(cr);
    cairo_set_scaled_font(cr, font);
    cairo_show_glyphs(cr, glyphs, count);
    cairo_set_matrix(cr, &ctm);
    return true;
}

cairo_scaled_font_t* PixelSizeFonts::slotFor(long size, std::uint64_t frame)
{
    Slot* oldest = &m_slots[0];
    for (Slot& s : m_slots) {
        if (s.font && s.size == size && cairo_font_options_equal(s.options.get(), m_options.get())) {
            s.lastUsed = frame;
            return s.font.get();
        }
        if (!s.font || (oldest->font && s.lastUsed < oldest->lastUsed))
            oldest = &s;
    }
    cairo_matrix_t matrix, identity;
    cairo_matrix_init_scale(&matrix, static_cast<double>(size) / 64, static_cast<double>(size) / 64);
    cairo_matrix_init_identity(&identity);
    ScaledFontPtr font(
        cairo_scaled_font_create(cairo_scaled_font_get_font_face(m_base), &matrix, &identity, m_options.get()));
    CairoFontOptionsPtr options(cairo_font_options_copy(m_options.get()));
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS
        || cairo_font_options_status(options.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    oldest->font = std::move(font);
    oldest->options = std::move(options);
    oldest->size = size;
    oldest->lastUsed = frame;
    return oldest->font.get();
}

void PixelSizeFonts::dropIdle(std::uint64_t frame, std::uint64_t idleFrames)
{
    for (Slot& s : m_slots) {
        if (s.font && frame - s.lastUsed > idleFrames)
            s = Slot {};
    }
}

std::size_t PixelSizeFonts::fontCount() const
{
    std::size_t n = 0;
    for (const Slot& s : m_slots)
        n += s.font != nullptr;
    return n;
}

} // namespace gfx
