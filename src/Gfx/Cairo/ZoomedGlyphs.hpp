#pragma once

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/PixelClip.hpp"
#include "Gfx/Cairo/PolygonFill.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Geometry.hpp"
#include "Gfx/Path.hpp"

#include <array>
#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gfx {

// Glyphs of one font drawn under a widget's zoom: a user space that scales
// uniformly past the canvas's own pixels a point (the circuit board's,
// easing towards a faulted chip). Through Cairo each zoom is a font size of
// its own, and FreeType loads, hints and rasterises every glyph afresh at
// each new size: while the zoom moves, the costliest text on the wall. Here
// a glyph's outline is read once, unhinted, and filled by its exact area at
// each size in 64ths of a pixel (the steps FreeType sizes glyphs in), into
// a mask kept while that size is in use; each glyph's origin lies on the
// whole device pixel Cairo puts a glyph's bitmap on. Unhinted, a label also
// grows smoothly with the zoom instead of snapping its stems anew at every
// size.
class ZoomedGlyphs {
public:
    // What every font's zoomed glyphs share, kept by the text renderer so the
    // room it holds is had once: the masks of the sizes in use, a path and
    // the fill that rasterises them, a row of coverage being laid down.
    class Shared {
    public:
        Shared();
        // How many glyph masks were made, and how many glyphs' outlines are
        // kept (each glyph of a font file drawn under a zoom, once): for
        // tests of the caches.
        std::uint64_t masksMade() const { return m_made; }
        std::size_t outlineCount() const;

    private:
        friend class ZoomedGlyphs;
        // A glyph's outline in pixels of a font `referenceSize` pixels high,
        // y down from its origin on the baseline.
        using Outline = std::vector<Path::Element>;
        // One font file's outlines, whatever the size its fonts are drawn
        // at, and the unhinted font they are read from: a file's fonts share
        // them, so they last as long as the renderer without growing.
        struct Source {
            CairoScaledFontPtr reference;
            CairoSurfacePtr scratch; // what `cairo_glyph_path` needs a context on
            CairoPtr reader;
            std::unordered_map<unsigned long, Outline> outlines;
        };
        // The source of `file`, made from `base` the first time; none where
        // Cairo cannot make it.
        Source* source(const std::string& file, cairo_scaled_font_t* base);
        static const Outline* outline(Source& source, unsigned long index);
        struct Mask;
        // A glyph of the run being drawn: its mask and its origin's pixel.
        struct Placed {
            const Mask* mask;
            int x, y;
        };
        struct Mask {
            std::uint64_t font = 0; // 0: an empty slot
            unsigned long index = 0;
            long size = 0; // 64ths of a pixel
            std::size_t offset = 0; // into the arena
            PolygonFill::Coverage at; // about the glyph's origin
        };
        // The mask of (font, index, size), made by `make` on a miss; none
        // where `make` fails.
        template <class Make> const Mask* find(std::uint64_t font, unsigned long index, long size, Make&& make);
        void forget();

        static constexpr std::size_t arenaBytes = 256 * 1024;
        static constexpr std::size_t slots = 1024;
        std::unique_ptr<std::uint8_t[]> m_arena;
        std::size_t m_used = 0;
        std::array<Mask, slots> m_masks {};
        std::size_t m_filled = 0;
        std::uint64_t m_nextFont = 1;
        std::uint64_t m_made = 0;
        std::uint64_t m_forgotten = 0; // times every mask was let go
        std::vector<Placed> m_placed;
        std::unordered_map<std::string, std::unique_ptr<Source>> m_sources; // by font file
        std::vector<const Placed*> m_throughCairo; // the run's glyphs Cairo lays
        std::vector<std::uint8_t> m_together; // their mask
        Path m_path; // one glyph's outline in device pixels
        PolygonFill m_fill;
        std::vector<std::uint8_t> m_row; // a mask row, as `MaskBlend::over` clears what it lays
        PixelClip m_clip;
    };

    // `base` is the font as drawn without a zoom, from the font file `file`
    // (path and face index; empty when not known, and no zoom is drawn
    // here); it and `shared` must outlive this.
    ZoomedGlyphs(cairo_scaled_font_t* base, std::string file, Shared& shared);
    ~ZoomedGlyphs();
    ZoomedGlyphs(const ZoomedGlyphs&) = delete;
    ZoomedGlyphs& operator=(const ZoomedGlyphs&) = delete;

    // Draws `glyphs`, placed in `cr`'s user space, in `color`, and returns
    // true; false, with nothing drawn or changed, where the transform is no
    // zoom past `pixelScale` (the canvas's pixels a point; 0 for none
    // known), or not one these outlines can follow (a rotation, a mirror, a
    // scale that differs across axes, a surface with a device transform, or
    // glyphs under a pixel or too large for a mask). `clipped` and `clipBox`
    // tell the clip as the fill routes take it (see `PolygonFill::tryFill`).
    bool show(cairo_t* cr, const cairo_glyph_t* glyphs, int count, Color color, double pixelScale, bool clipped,
        const Rect* clipBox);

private:
    using Outline = Shared::Outline;
    // Finds the outlines' source on the first zoom; false where there is none.
    bool ready();
    // Fills `o` scaled by `k` into an A8 mask about the glyph's origin.
    bool rasterise(const Outline& o, double k, std::uint8_t* bytes, std::size_t capacity, PolygonFill::Coverage& at);
    // Lays the run's placed masks over the target in `source` (`color`
    // where Cairo does it).
    void lay(cairo_t* cr, std::uint32_t source, Color color, bool clipped, const Rect* clipBox);
    void layThroughCairo(cairo_t* cr, Color color);

    cairo_scaled_font_t* m_base;
    std::string m_file;
    Shared& m_shared;
    std::uint64_t m_id; // this font's masks in `m_shared`
    Shared::Source* m_source = nullptr;
    bool m_tried = false;
};

} // namespace gfx
