#include "Gfx/Cairo/TextRenderer.hpp"

#include "Gfx/Cairo/PixelSizeFonts.hpp"

#include <array>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

namespace gfx {

namespace {
    // The file a font's glyphs come from, and its face in the file: fonts of
    // one file share their glyph outlines. Empty where Pango does not say.
    std::string fontFile(PangoFont* font)
    {
        if (!PANGO_IS_FC_FONT(font))
            return {};
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        FcChar8* file = nullptr;
        int index = 0;
        if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
            return {};
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        return std::string(reinterpret_cast<const char*>(file)) + '#' + std::to_string(index);
    }

    constexpr std::uint64_t layoutIdleFrames = 120;
    // Longer than any layout's, so a font outlives every layout made with it.
    constexpr std::uint64_t fontIdleFrames = 900;
    // Forgetting costs every cached layout a reshaping, so it waits for a few.
    constexpr std::size_t fontsDroppedBeforeForget = 16;

    const std::string printableAscii = [] {
        std::string s;
        for (char c = 32; c < 127; ++c)
            s.push_back(c);
        return s;
    }();

    std::uint64_t fontKey(const Font& font)
    {
        // A 64th of a point is far below what anyone can see, and it keeps the
        // number of cached fonts bounded.
        double size = std::isfinite(font.size) ? std::clamp(font.size, 1.0, 4096.0) : 12.0;
        auto q = static_cast<std::uint64_t>(std::llround(size * 64));
        return (q << 4) | (static_cast<std::uint64_t>(font.family) << 2) | static_cast<std::uint64_t>(font.weight);
    }

    PangoWeight pangoWeight(FontWeight w)
    {
        switch (w) {
        case FontWeight::semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold:
            return PANGO_WEIGHT_BOLD;
        case FontWeight::regular:
            break;
        }
        return PANGO_WEIGHT_NORMAL;
    }

    PangoAlignment pangoAlign(TextAlign a)
    {
        return a == TextAlign::center ? PANGO_ALIGN_CENTER
            : a == TextAlign::right   ? PANGO_ALIGN_RIGHT
                                      : PANGO_ALIGN_LEFT;
    }

    // The same line offset Pango computes for an aligned line in a layout of
    // `layoutWidth`, including its snap to whole units for centred text.
    std::int64_t alignedX(TextAlign align, std::int64_t layoutWidth, std::int64_t lineWidth)
    {
        if (align == TextAlign::right)
            return layoutWidth - lineWidth;
        if (align == TextAlign::center) {
            std::int64_t x = (layoutWidth - lineWidth) / 2;
            if (((layoutWidth | lineWidth) & (PANGO_SCALE - 1)) == 0)
                x = PANGO_UNITS_ROUND(x);
            return x;
        }
        return 0;
    }

    // Text is drawn in a local y-down frame whose origin is `origin` in the
    // canvas's y-up space, so glyphs stand upright. Returns where a line
    // whose top is `top` in that frame starts, as Cairo snaps it; `saved`
    // takes the matrix to put back.
    Point enterTextFrame(cairo_t* cr, cairo_matrix_t& saved, Point origin, double top)
    {
        cairo_get_matrix(cr, &saved);
        cairo_translate(cr, origin.x, origin.y);
        cairo_scale(cr, 1, -1);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, top);
        Point start;
        cairo_get_current_point(cr, &start.x, &start.y);
        return start;
    }
}

struct TextRenderer::FontEntry {
    struct Glyph {
        std::uint32_t index = 0;
        std::int32_t width = 0; // Pango units
        bool ok = false;
        bool empty = false; // advances but draws nothing
    };
    PangoFontDescriptionPtr desc;
    PangoAttrListPtr attrs;
    GObjectPtr<PangoFont> font; // the font Pango itself picks for ASCII
    std::unique_ptr<ZoomedGlyphs> zoomed; // `font` under a widget's zoom
    std::unique_ptr<PixelSizeFonts> scaled; // `font` under any other scale
    std::array<Glyph, 128> ascii {};
    std::uint64_t lastUsed = 0; // frame
    int height = 0; // Pango units
    int baseline = 0; // Pango units from the line's top
    double lineHeight = 0; // points
};

TextRenderer::TextRenderer()
{
    m_fontMap.reset(pango_cairo_font_map_new());
    m_context.reset(pango_font_map_create_context(m_fontMap.get()));
    CairoFontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    // Unhinted metrics keep advances fractional and the same at every size.
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(m_context.get(), options.get());
    pango_context_set_round_glyph_positions(m_context.get(), FALSE);
    m_key.reserve(256);
}

// Layouts and fonts go before the context and font map they were made
// from, by the members' order.
TextRenderer::~TextRenderer() = default;

TextRenderer::FontEntry& TextRenderer::entry(const Font& font)
{
    std::uint64_t key = fontKey(font);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) {
        it->second->lastUsed = m_frame;
        return *it->second;
    }

    auto e = std::make_unique<FontEntry>();
    e->lastUsed = m_frame;
    e->desc.reset(pango_font_description_new());
    // Fontconfig takes the first family it has; the generic name last keeps
    // a machine without either font drawing text at all.
    pango_font_description_set_family(e->desc.get(),
        font.family == FontFamily::monospaced ? "DejaVu Sans Mono,monospace" : "Inter,DejaVu Sans,sans-serif");
    pango_font_description_set_weight(e->desc.get(), pangoWeight(font.weight));
    pango_font_description_set_absolute_size(e->desc.get(), static_cast<double>(key >> 4) / 64.0 * PANGO_SCALE);
    e->attrs.reset(pango_attr_list_new());
    // Contextual alternates go too: Inter raises a hyphen between capitals,
    // which a per-character table cannot know.
    const char* features = font.family == FontFamily::monospacedDigit ? "kern 0, liga 0, clig 0, calt 0, tnum 1"
                                                                      : "kern 0, liga 0, clig 0, calt 0";
    pango_attr_list_insert(e->attrs.get(), pango_attr_font_features_new(features));

    GObjectPtr<PangoLayout> owner(pango_layout_new(m_context.get()));
    PangoLayout* layout = owner.get();
    pango_layout_set_font_description(layout, e->desc.get());
    pango_layout_set_attributes(layout, e->attrs.get());
    pango_layout_set_text(layout, "M", 1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    e->height = logical.height;
    e->baseline = pango_layout_get_baseline(layout);
    e->lineHeight = static_cast<double>(e->height) / PANGO_SCALE;

    // Every printable character in one line, shaped once: with kerning and
    // ligatures off each one keeps the glyph and advance it has alone, and a
    // character that needs another font or more than one glyph is left to
    // Pango.
    pango_layout_set_text(layout, printableAscii.data(), static_cast<int>(printableAscii.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoGlyphString* gs = run->glyphs;
        if (!e->font && run->item->offset == 0)
            e->font.reset(PANGO_FONT(g_object_ref(run->item->analysis.font)));
        if (run->item->analysis.font != e->font.get())
            continue;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            int at = gs->log_clusters[i];
            int next = i + 1 < gs->num_glyphs ? gs->log_clusters[i + 1] : run->item->length;
            if ((i > 0 && gs->log_clusters[i - 1] == at) || next != at + 1)
                continue;
            PangoGlyphInfo& gi = gs->glyphs[i];
            if (gi.geometry.x_offset != 0 || gi.geometry.y_offset != 0 || (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
                continue;
            auto& g = e->ascii[static_cast<unsigned char>(printableAscii[run->item->offset + at])];
            g.index = gi.glyph;
            g.width = gi.geometry.width;
            g.empty = gi.glyph == PANGO_GLYPH_EMPTY;
            g.ok = true;
        }
    }
    if (e->font) {
        cairo_scaled_font_t* base = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(e->font.get()));
        e->zoomed = std::make_unique<ZoomedGlyphs>(base, fontFile(e->font.get()), m_zoomShared);
        e->scaled = std::make_unique<PixelSizeFonts>(base);
    }
    auto [pos, inserted] = m_fonts.emplace(key, std::move(e));
    return *pos->second;
}

bool TextRenderer::fastWidth(const FontEntry& f, std::string_view text, std::int64_t& width) const
{
    if (!m_fastPath || !f.font)
        return false;
    std::int64_t w = 0;
    for (unsigned char ch : text) {
        if (ch >= 128 || !f.ascii[ch].ok)
            return false;
        w += f.ascii[ch].width;
    }
    width = w;
    return true;
}

void TextRenderer::showFast(cairo_t* cr, const FontEntry& f, std::string_view text, double x0, double y0,
    std::int64_t lineX, Color color, const TextTarget& target)
{
    m_glyphBuffer.resize(std::max(m_glyphBuffer.size(), text.size() * sizeof(cairo_glyph_t)));
    auto* glyphs = reinterpret_cast<cairo_glyph_t*>(m_glyphBuffer.data());
    // The same arithmetic as Pango's own renderer, so the pixels match.
    double baseX = x0 + static_cast<double>(lineX) / PANGO_SCALE;
    double baseY = y0 + static_cast<double>(f.baseline) / PANGO_SCALE;
    std::int64_t xpos = 0;
    int n = 0;
    for (unsigned char ch : text) {
        const auto& g = f.ascii[ch];
        if (!g.empty) {
            glyphs[n].index = g.index;
            glyphs[n].x = baseX + static_cast<double>(xpos) / PANGO_SCALE;
            glyphs[n].y = baseY;
            ++n;
        }
        xpos += g.width;
    }
    if (n == 0 || (f.zoomed && f.zoomed->show(cr, glyphs, n, color, target.pixelScale, target.clipped, target.clipBox))
        || (f.scaled && f.scaled->show(cr, glyphs, n, m_frame)))
        return;
    cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.font.get())));
    cairo_show_glyphs(cr, glyphs, n);
}

TextRenderer::LayoutEntry& TextRenderer::layout(const FontEntry& f, std::string_view text, int width, TextAlign align)
{
    m_key.clear();
    std::uint64_t fk = reinterpret_cast<std::uintptr_t>(&f);
    m_key.append(reinterpret_cast<const char*>(&fk), sizeof fk);
    m_key.append(reinterpret_cast<const char*>(&width), sizeof width);
    m_key.push_back(static_cast<char>(align));
    m_key.append(text);
    auto it = m_layouts.find(std::string_view(m_key));
    if (it != m_layouts.end()) {
        it->second.lastUsed = m_frame;
        return it->second;
    }
    GObjectPtr<PangoLayout> owner(pango_layout_new(m_context.get()));
    PangoLayout* l = owner.get();
    pango_layout_set_font_description(l, f.desc.get());
    pango_layout_set_attributes(l, f.attrs.get());
    pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
    if (width >= 0) {
        pango_layout_set_width(l, width);
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(l, pangoAlign(align));
    }
    LayoutEntry e;
    e.layout = std::move(owner);
    e.lastUsed = m_frame;
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    e.width = logical.width;
    e.height = logical.height;
    if (width >= 0 && pango_layout_get_line_count(l) > 1) {
        PangoLayoutIterPtr iter(pango_layout_get_iter(l));
        do {
            int y0, y1;
            pango_layout_iter_get_line_yrange(iter.get(), &y0, &y1);
            e.lineBottoms.push_back(y1);
        } while (pango_layout_iter_next_line(iter.get()));
    }
    return m_layouts.emplace(m_key, std::move(e)).first->second;
}

void TextRenderer::drawAt(
    cairo_t* cr, std::string_view text, Point bottomLeft, const Font& font, Color color, const TextTarget& target)
{
    if (text.empty())
        return;
    FontEntry& f = entry(font);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_matrix_t saved;
    Point start = enterTextFrame(cr, saved, bottomLeft, -f.lineHeight);
    std::int64_t width;
    if (fastWidth(f, text, width))
        showFast(cr, f, text, start.x, start.y, 0, color, target);
    else
        pango_cairo_show_layout(cr, layout(f, text, -1, TextAlign::left).layout.get());
    cairo_new_path(cr);
    cairo_set_matrix(cr, &saved);
}

void TextRenderer::drawAtPoints(cairo_t* cr, std::string_view text, std::span<const Point> at, const Font& font,
    Color color, const TextTarget& target)
{
    if (text.empty() || at.empty())
        return;
    FontEntry& f = entry(font);
    std::int64_t width;
    cairo_matrix_t base;
    cairo_get_matrix(cr, &base);
    // One call needs one user space for every copy: the canvas's own,
    // upright and unrotated, scaled by a power of two so that device
    // positions map back to it exactly.
    const double s = base.xx;
    double dx, dy, sx, sy;
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_get_device_offset(surface, &dx, &dy);
    cairo_surface_get_device_scale(surface, &sx, &sy);
    int exponent = 0;
    bool batch = fastWidth(f, text, width) && base.xy == 0 && base.yx == 0 && base.yy == -s && s > 0
        && std::frexp(s, &exponent) == 0.5 && dx == 0 && dy == 0 && sx == 1 && sy == 1;
    std::size_t perCopy = 0;
    for (unsigned char ch : text)
        perCopy += batch && !f.ascii[ch].empty;
    if (!batch) {
        for (Point p : at)
            drawAt(cr, text, p, font, color, target);
        return;
    }
    std::size_t bytes = perCopy * at.size() * sizeof(cairo_glyph_t);
    if (m_runBuffer.size() < bytes)
        m_runBuffer.resize(bytes);
    auto* glyphs = reinterpret_cast<cairo_glyph_t*>(m_runBuffer.data());
    int n = 0;
    for (Point p : at) {
        // The device positions `drawAt` gives, from the same text frame and
        // the same snapped current point, through Cairo's own arithmetic.
        cairo_matrix_t saved;
        Point start = enterTextFrame(cr, saved, p, -f.lineHeight);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(cr, &saved);
        double baseX = start.x, baseY = start.y + static_cast<double>(f.baseline) / PANGO_SCALE;
        std::int64_t xpos = 0;
        for (unsigned char ch : text) {
            const auto& g = f.ascii[ch];
            if (!g.empty) {
                double gx = baseX + static_cast<double>(xpos) / PANGO_SCALE, gy = baseY;
                cairo_matrix_transform_point(&m, &gx, &gy);
                glyphs[n].index = g.index;
                glyphs[n].x = gx / s;
                glyphs[n].y = gy / s;
                ++n;
            }
            xpos += g.width;
        }
    }
    cairo_new_path(cr);
    if (n == 0)
        return;
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_matrix_t upright;
    cairo_matrix_init_scale(&upright, s, s);
    cairo_set_matrix(cr, &upright);
    cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.font.get())));
    // Copy by copy: Cairo lays a run's glyphs only inside the box around
    // all of their outlines, and a hinted glyph may ink a row past its own.
    // So each copy leaves the pixels it leaves alone, whichever copies are
    // drawn with it, and a few cells of a grid can be drawn again alone.
    for (std::size_t first = 0; first + perCopy <= static_cast<std::size_t>(n); first += perCopy)
        cairo_show_glyphs(cr, glyphs + first, static_cast<int>(perCopy));
    cairo_set_matrix(cr, &base);
}

void TextRenderer::drawIn(cairo_t* cr, std::string_view text, const Rect& in0, const Font& font, Color color,
    TextAlign align, const TextTarget& target)
{
    Rect in = in0.standardized();
    if (text.empty() || in.isEmpty())
        return;
    FontEntry& f = entry(font);
    int layoutWidth = pango_units_from_double(in.width);
    int layoutHeight = pango_units_from_double(in.height);

    std::int64_t lineWidth = 0;
    bool fast = fastWidth(f, text, lineWidth) && lineWidth <= layoutWidth;
    LayoutEntry* l = nullptr;
    // Only lines that fit whole show, so a wrapped title never shows the cut
    // tops of its second line; the first line shows even when the rect is
    // lower than it, cut at the rect's bottom.
    int shownHeight = layoutHeight;
    bool clip;
    if (fast) {
        clip = f.height > layoutHeight;
    } else {
        l = &layout(f, text, layoutWidth, align);
        for (int bottom : l->lineBottoms) {
            if (bottom > layoutHeight)
                break;
            shownHeight = bottom;
        }
        clip = l->height > shownHeight || l->width > layoutWidth;
    }

    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    if (clip) {
        cairo_save(cr);
        cairo_new_path(cr);
        double shown = static_cast<double>(shownHeight) / PANGO_SCALE;
        cairo_rectangle(cr, in.x, in.maxY() - shown, in.width, shown);
        cairo_clip(cr);
    }
    cairo_matrix_t saved;
    Point start = enterTextFrame(cr, saved, { in.minX(), in.maxY() }, 0);
    // Under the cut of a line too tall for its rect, the clip is Cairo's
    // own and no longer the canvas's.
    const TextTarget within = clip ? TextTarget { target.pixelScale, true, nullptr } : target;
    if (fast)
        showFast(cr, f, text, start.x, start.y, alignedX(align, layoutWidth, lineWidth), color, within);
    else
        pango_cairo_show_layout(cr, l->layout.get());
    cairo_new_path(cr);
    cairo_set_matrix(cr, &saved);
    if (clip)
        cairo_restore(cr);
}

Size TextRenderer::measure(std::string_view text, const Font& font)
{
    FontEntry& f = entry(font);
    std::int64_t width;
    if (fastWidth(f, text, width))
        return { static_cast<double>(width) / PANGO_SCALE, f.lineHeight };
    const LayoutEntry& l = layout(f, text, -1, TextAlign::left);
    return { static_cast<double>(l.width) / PANGO_SCALE, static_cast<double>(l.height) / PANGO_SCALE };
}

std::size_t TextRenderer::cachedScaledFontCount() const
{
    std::size_t n = 0;
    for (const auto& [key, f] : m_fonts)
        n += f->scaled ? f->scaled->fontCount() : 0;
    return n;
}

std::size_t TextRenderer::cachedZoomOutlineCount() const { return m_zoomShared.outlineCount(); }

FontMetrics TextRenderer::metrics(const Font& font)
{
    FontEntry& f = entry(font);
    return { static_cast<double>(f.baseline) / PANGO_SCALE, static_cast<double>(f.height - f.baseline) / PANGO_SCALE,
        f.lineHeight };
}

void TextRenderer::endFrame()
{
    ++m_frame;
    if (m_frame % 64 != 0)
        return;
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (m_frame - it->second.lastUsed > layoutIdleFrames) {
            it = m_layouts.erase(it);
        } else {
            ++it;
        }
    }
    // The wall's sizes change with every layout and every fitted label, so
    // fonts of sizes gone from the screen go too. A font's layouts are used
    // no later than the font, so none of them is left holding it.
    for (auto& [key, f] : m_fonts) {
        if (f->scaled)
            f->scaled->dropIdle(m_frame, layoutIdleFrames);
    }
    m_fontsDropped
        += std::erase_if(m_fonts, [this](const auto& f) { return m_frame - f.second->lastUsed > fontIdleFrames; });
    // Pango keeps its own fonts for the last few hundred sizes asked for,
    // each with its glyph caches: a megabyte or two an hour of the wall's
    // life.
    // Fonts still in use here keep theirs; the next layout of a dropped one
    // looks it up afresh.
    if (m_fontsDropped >= fontsDroppedBeforeForget && PANGO_IS_FC_FONT_MAP(m_fontMap.get())) {
        pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(m_fontMap.get()));
        m_fontsDropped = 0;
    }
}

} // namespace gfx
