#pragma once

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/ZoomedGlyphs.hpp"
#include "Gfx/Color.hpp"
#include "Gfx/Font.hpp"
#include "Gfx/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

namespace gfx {

// What a canvas knows of where its text goes: its own pixels a point, past
// which a transform is a widget's zoom (0: none known, so no zoom is told
// apart), and its clip as the fill routes take it.
struct TextTarget {
    double pixelScale = 0;
    bool clipped = true;
    const Rect* clipBox = nullptr;
};

// Fonts and text for the Cairo backend. Plain ASCII lines, which are most of
// the wall's ~400 strings a frame, are drawn straight from a per-font table of
// glyphs and advances that Pango shaped once; everything that needs shaping
// (other scripts, symbols, wrapping, fallback fonts) goes through cached Pango
// layouts. Kerning and ligatures are off in both, so a string shapes as the
// sum of its characters and both routes put identical pixels on screen.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Both draw in the canvas's y-up user space. Plain ASCII under a zoom
    // past `target.pixelScale` is drawn from masks of its glyphs' outlines
    // (`ZoomedGlyphs`); all other text shows Cairo's glyph bitmaps.
    void drawAt(cairo_t* cr, std::string_view text, Point bottomLeft, const Font& font, Color color,
        const TextTarget& target = {});
    void drawIn(cairo_t* cr, std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align,
        const TextTarget& target = {});
    // `drawAt` at every point, with all the glyphs in one Cairo call.
    void drawAtPoints(cairo_t* cr, std::string_view text, std::span<const Point> at, const Font& font, Color color,
        const TextTarget& target = {});
    Size measure(std::string_view text, const Font& font);
    FontMetrics metrics(const Font& font);

    // Drops layouts and fonts that were not used for a while; call once per
    // frame.
    void endFrame();

    // For tests and benchmarks: route every string through Pango layouts.
    void setFastPathEnabled(bool on) { m_fastPath = on; }
    std::size_t cachedLayoutCount() const { return m_layouts.size(); }
    std::size_t cachedFontCount() const { return m_fonts.size(); }
    // Fonts kept for text under a scale that is no zoom (a canvas of two
    // pixels a point), across every font, and glyph outlines kept for text
    // under a zoom, across every font file.
    std::size_t cachedScaledFontCount() const;
    std::size_t cachedZoomOutlineCount() const;
    // Masks made of zoomed glyphs, each glyph once at each size drawn while
    // that size is kept.
    std::uint64_t zoomMasksMade() const { return m_zoomShared.masksMade(); }

private:
    struct FontEntry;
    struct LayoutEntry {
        GObjectPtr<PangoLayout> layout;
        std::uint64_t lastUsed = 0;
        int width = 0; // logical extents, Pango units
        int height = 0;
        std::vector<int> lineBottoms; // Pango units below the layout's top
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };

    FontEntry& entry(const Font& font);
    // The advance in Pango units when every character has a table glyph.
    bool fastWidth(const FontEntry& f, std::string_view text, std::int64_t& width) const;
    void showFast(cairo_t* cr, const FontEntry& f, std::string_view text, double x0, double y0, std::int64_t lineX,
        Color color, const TextTarget& target);
    LayoutEntry& layout(const FontEntry& f, std::string_view text, int width, TextAlign align);

    GObjectPtr<PangoFontMap> m_fontMap;
    GObjectPtr<PangoContext> m_context;
    ZoomedGlyphs::Shared m_zoomShared; // every font's zoomed glyphs, outliving the fonts
    std::unordered_map<std::uint64_t, std::unique_ptr<FontEntry>> m_fonts;
    std::unordered_map<std::string, LayoutEntry, StringHash, std::equal_to<>> m_layouts;
    std::string m_key;
    std::vector<unsigned char> m_glyphBuffer; // cairo_glyph_t storage, reused
    std::vector<unsigned char> m_runBuffer; // the same, for drawAtPoints
    std::uint64_t m_frame = 0;
    std::size_t m_fontsDropped = 0; // since Pango last forgot its fonts
    bool m_fastPath = true;
};

} // namespace gfx
