#pragma once

#include "Gfx/Cairo/CairoOwners.hpp"

#include <array>
#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gfx {

// Glyphs of one font drawn under a scale, a user space that scales
// uniformly: a canvas of two pixels a point, or a zoom where the canvas's
// own scale is not known (`ZoomedGlyphs` takes a zoom past it). Cairo keys a
// scaled font on the whole transform, so every new scale would have FreeType
// rasterise every glyph afresh. Yet the FreeType backend's bitmaps depend on
// the transform only through the 26.6 character size it hands FreeType, and
// the compositor puts each glyph on a whole device pixel. So these glyphs are
// placed in device space exactly as Cairo would place them and drawn under
// an identity transform with a font of that 26.6 size: nearby scales share
// one font and its glyph cache, and the pixels stay the same, byte for byte.
class PixelSizeFonts {
public:
    // `base` is the font as drawn without a zoom; it must outlive this.
    explicit PixelSizeFonts(cairo_scaled_font_t* base);
    ~PixelSizeFonts();
    PixelSizeFonts(const PixelSizeFonts&) = delete;
    PixelSizeFonts& operator=(const PixelSizeFonts&) = delete;

    // Shows `glyphs`, placed in `cr`'s user space, as `cairo_show_glyphs`
    // with `base` set would, and leaves their positions in device space.
    // Returns false, with nothing drawn or changed, where the transform is
    // not one whose pixels are known to come out the same (a rotation, a
    // mirror, a scale that differs across axes, a surface with a device
    // transform, no zoom at all).
    bool show(cairo_t* cr, cairo_glyph_t* glyphs, int count, std::uint64_t frame);

    // Lets go of sizes not drawn for more than `idleFrames` frames.
    void dropIdle(std::uint64_t frame, std::uint64_t idleFrames);
    std::size_t fontCount() const;

private:
    struct ScaledFontRelease {
        void operator()(cairo_scaled_font_t* font) const noexcept;
    };
    using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, ScaledFontRelease>;
    struct Slot {
        ScaledFontPtr font;
        CairoFontOptionsPtr options; // the font's, kept to compare without allocating
        long size = 0; // 26.6 pixels
        std::uint64_t lastUsed = 0; // frame
    };

    cairo_scaled_font_t* slotFor(long size, std::uint64_t frame);

    cairo_scaled_font_t* m_base;
    CairoFontOptionsPtr m_baseOptions;
    CairoFontOptionsPtr m_options; // the target's merged with the base's, reused
    // A zoom eases through a handful of sizes a second; the oldest goes.
    std::array<Slot, 6> m_slots;
    bool m_usable = false;
};

} // namespace gfx
