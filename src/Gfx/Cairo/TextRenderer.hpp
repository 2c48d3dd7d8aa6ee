#pragma once

#include "Gfx/Cairo/CairoOwners.hpp"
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

    // Both draw in the canvas's y-up user space.
    void drawAt(cairo_t* cr, std::string_view text, Point bottomLeft, const Font& font, Color color);
    void drawIn(cairo_t* cr, std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align);
    // `drawAt` at every point, with all the glyphs in one Cairo call.
    void drawAtPoints(cairo_t* cr, std::string_view text, std::span<const Point> at, const Font& font, Color color);
    Size measure(std::string_view text, const Font& font);
    FontMetrics metrics(const Font& font);

    // Drops layouts and fonts that were not used for a while; call once per
    // frame.
    void endFrame();

    // For tests and benchmarks: route every string through Pango layouts.
    void setFastPathEnabled(bool on) { m_fastPath = on; }
    std::size_t cachedLayoutCount() const { return m_layouts.size(); }
    std::size_t cachedFontCount() const { return m_fonts.size(); }
    // Fonts kept for text under a zoom, across every font.
    std::size_t cachedZoomFontCount() const;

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
    void showFast(cairo_t* cr, const FontEntry& f, std::string_view text, double x0, double y0, std::int64_t lineX);
    LayoutEntry& layout(const FontEntry& f, std::string_view text, int width, TextAlign align);

    GObjectPtr<PangoFontMap> m_fontMap;
    GObjectPtr<PangoContext> m_context;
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
