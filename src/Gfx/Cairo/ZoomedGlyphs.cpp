#include "Gfx/Cairo/ZoomedGlyphs.hpp"

#include "Gfx/Cairo/MaskBlend.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace gfx {

namespace {
    // The size outlines are read at, in pixels: FreeType hands them over in
    // 64ths of a pixel, a 16384th of the em here.
    constexpr double referenceSize = 256;
    // Past this a glyph's mask may be more than the fill route makes, and
    // Cairo's own bitmaps take it.
    constexpr double maxPixelSize = 100;
    // A scale within this share of the canvas's own is no zoom.
    constexpr double sameScale = 1e-9;
    // Nor a stretch across the axes.
    constexpr double shapeSlack = 0x1p-20;
    // Device coordinates well inside what Cairo's 24.8 fixed point holds.
    constexpr double farthest = 1 << 22;
    // A run of more glyphs than this stays with Cairo's bitmaps.
    constexpr std::size_t maxRun = 512;
}

ZoomedGlyphs::ZoomedGlyphs(cairo_scaled_font_t* base, std::string file, Shared& shared)
    : m_base(base)
    , m_file(std::move(file))
    , m_shared(shared)
    , m_id(shared.m_nextFont++)
{
}

ZoomedGlyphs::~ZoomedGlyphs() = default;

bool ZoomedGlyphs::ready()
{
    // Looked up on the first zoom: most fonts of the wall never see one.
    if (!m_tried) {
        m_tried = true;
        if (!m_file.empty() && m_base && cairo_scaled_font_status(m_base) == CAIRO_STATUS_SUCCESS
            && cairo_scaled_font_get_type(m_base) == CAIRO_FONT_TYPE_FT)
            m_source = m_shared.source(m_file, m_base);
    }
    return m_source != nullptr;
}

ZoomedGlyphs::Shared::Source* ZoomedGlyphs::Shared::source(const std::string& file, cairo_scaled_font_t* base)
{
    auto it = m_sources.find(file);
    if (it != m_sources.end())
        return it->second.get();
    // The base font's face and options, unhinted: hinting fits a glyph to
    // the pixel grid at one size, and these outlines serve every size.
    auto made = std::make_unique<Source>();
    CairoFontOptionsPtr options(cairo_font_options_create());
    cairo_scaled_font_get_font_options(base, options.get());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, referenceSize, referenceSize);
    cairo_matrix_init_identity(&identity);
    made->reference.reset(
        cairo_scaled_font_create(cairo_scaled_font_get_font_face(base), &size, &identity, options.get()));
    made->scratch.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    made->reader.reset(cairo_create(made->scratch.get()));
    Source* kept = nullptr;
    if (cairo_scaled_font_status(made->reference.get()) == CAIRO_STATUS_SUCCESS
        && cairo_status(made->reader.get()) == CAIRO_STATUS_SUCCESS) {
        cairo_set_scaled_font(made->reader.get(), made->reference.get());
        if (cairo_status(made->reader.get()) == CAIRO_STATUS_SUCCESS)
            kept = made.get();
    }
    // A file Cairo cannot read is remembered too, so it is tried once.
    m_sources.emplace(file, kept ? std::move(made) : nullptr);
    return kept;
}

std::size_t ZoomedGlyphs::Shared::outlineCount() const
{
    std::size_t n = 0;
    for (const auto& [file, source] : m_sources)
        n += source ? source->outlines.size() : 0;
    return n;
}

const ZoomedGlyphs::Shared::Outline* ZoomedGlyphs::Shared::outline(Source& source, unsigned long index)
{
    auto it = source.outlines.find(index);
    if (it != source.outlines.end())
        return &it->second;
    cairo_t* cr = source.reader.get();
    cairo_new_path(cr);
    const cairo_glyph_t glyph { index, 0, 0 };
    cairo_glyph_path(cr, &glyph, 1);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    if (!path)
        return nullptr;
    Outline out;
    bool ok = path->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        auto at = [&](int k) { return Point { d[k].point.x, d[k].point.y }; };
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            out.push_back({ Path::Op::move, at(1), {}, {} });
            break;
        case CAIRO_PATH_LINE_TO:
            out.push_back({ Path::Op::line, at(1), {}, {} });
            break;
        case CAIRO_PATH_CURVE_TO:
            out.push_back({ Path::Op::curve, at(3), at(1), at(2) });
            break;
        case CAIRO_PATH_CLOSE_PATH:
            out.push_back({ Path::Op::close, {}, {}, {} });
            break;
        }
    }
    cairo_path_destroy(path);
    if (!ok)
        return nullptr;
    return &source.outlines.emplace(index, std::move(out)).first->second;
}

bool ZoomedGlyphs::show(cairo_t* cr, const cairo_glyph_t* glyphs, int count, Color color, double pixelScale,
    bool clipped, const Rect* clipBox)
{
    if (count <= 0 || static_cast<std::size_t>(count) > maxRun || !(pixelScale > 0))
        return false;
    const std::optional<std::uint32_t> source = color.pixelKey();
    if (!source)
        return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Most text is not zoomed at all: that is told first.
    if (ctm.xy != 0 || ctm.yx != 0 || std::abs(std::abs(ctm.xx) - pixelScale) <= sameScale * pixelScale)
        return false;
    if (!MaskBlend::plainImage(cr))
        return false;
    // The glyphs' size in device pixels, upright and alike across the axes.
    cairo_matrix_t fontMatrix;
    cairo_scaled_font_get_font_matrix(m_base, &fontMatrix);
    cairo_matrix_t scale;
    cairo_matrix_multiply(&scale, &fontMatrix, &ctm);
    if (scale.xy != 0 || scale.yx != 0 || !(scale.xx >= 1) || !(scale.xx <= maxPixelSize)
        || std::abs(scale.yy / scale.xx - 1) > shapeSlack)
        return false;
    if (!ready())
        return false;
    const long size = static_cast<long>(scale.xx * 64.0 + 0.5);
    const double k = static_cast<double>(size) / 64 / referenceSize;

    // Each glyph's origin as Cairo places it, through the same matrices, on
    // the whole device pixel its bitmap would take, and its mask at this
    // size: all found before any is drawn, so a refusal draws nothing. A
    // run that fills the masks' room starts them afresh, once.
    cairo_matrix_t toDevice;
    cairo_matrix_init_translate(&toDevice, fontMatrix.x0, fontMatrix.y0);
    cairo_matrix_multiply(&toDevice, &toDevice, &ctm);
    auto& placed = m_shared.m_placed;
    bool ready = false;
    for (int attempt = 0; attempt < 2 && !ready; ++attempt) {
        placed.clear();
        const std::uint64_t forgotten = m_shared.m_forgotten;
        ready = true;
        for (int i = 0; i < count && ready; ++i) {
            double x = glyphs[i].x, y = glyphs[i].y;
            cairo_matrix_transform_point(&toDevice, &x, &y);
            // A point Cairo's fixed-point path could not hold stays with
            // Cairo's glyph bitmaps, which skip it.
            if (!(std::abs(x) < farthest && std::abs(y) < farthest))
                return false;
            const Shared::Mask* mask = m_shared.find(
                m_id, glyphs[i].index, size, [&](std::uint8_t* bytes, std::size_t capacity, PolygonFill::Coverage& at) {
                    const Outline* o = Shared::outline(*m_source, glyphs[i].index);
                    return o && rasterise(*o, k, bytes, capacity, at);
                });
            if (!mask)
                return false;
            placed.push_back({ mask, static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)) });
            ready = m_shared.m_forgotten == forgotten;
        }
    }
    if (!ready)
        return false;
    lay(cr, *source, color, clipped, clipBox);
    return true;
}

bool ZoomedGlyphs::rasterise(
    const Outline& o, double k, std::uint8_t* bytes, std::size_t capacity, PolygonFill::Coverage& at)
{
    Path& path = m_shared.m_path;
    path.clear();
    auto place = [&](Point p) { return Point { k * p.x, k * p.y }; };
    for (const Path::Element& e : o) {
        switch (e.op) {
        case Path::Op::move:
            path.moveTo(place(e.p));
            break;
        case Path::Op::line:
            path.lineTo(place(e.p));
            break;
        case Path::Op::curve:
            path.curveTo(place(e.p), place(e.c1), place(e.c2));
            break;
        case Path::Op::close:
            path.close();
            break;
        case Path::Op::arc:
            break;
        }
    }
    if (path.isEmpty()) {
        at = {};
        return true;
    }
    return m_shared.m_fill.coverInto(path, bytes, capacity, at);
}

void ZoomedGlyphs::lay(cairo_t* cr, std::uint32_t source, Color color, bool clipped, const Rect* clipBox)
{
    cairo_surface_t* target = cairo_get_target(cr);
    const bool image = target == cairo_get_group_target(cr) && MaskBlend::directTarget(cr, target);
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    bool clipLookedUp = false, clipWhole = false;
    unsigned char* pixels = nullptr;
    int pixelStride = 0;
    int dirtyLeft = surfaceWidth, dirtyTop = surfaceHeight, dirtyRight = 0, dirtyBottom = 0;
    auto& throughCairo = m_shared.m_throughCairo;
    throughCairo.clear();
    for (const Shared::Placed& g : m_shared.m_placed) {
        const PolygonFill::Coverage& at = g.mask->at;
        if (at.width <= 0 || at.height <= 0)
            continue;
        const std::uint8_t* bytes = m_shared.m_arena.get() + g.mask->offset;
        const int left = g.x + at.left, top = g.y + at.top;
        const int right = left + at.width, bottom = top + at.height;
        const bool cut = clipped && !MaskBlend::holds(clipBox, left, top, right, bottom);
        if (cut && image && !clipLookedUp) {
            clipWhole = m_shared.m_clip.read(cr, clipBox);
            clipLookedUp = true;
        }
        if (!image || (cut && !clipWhole)) {
            // Left to Cairo, which knows every clip: all such glyphs of the
            // run at once, below.
            throughCairo.push_back(&g);
            continue;
        }
        const int from = std::max(0, left), to = std::min(surfaceWidth, right);
        const int rowFrom = std::max(0, top), rowTo = std::min(surfaceHeight, bottom);
        if (from >= to || rowFrom >= rowTo)
            continue;
        if (!pixels) {
            cairo_surface_flush(target);
            pixels = cairo_image_surface_get_data(target);
            pixelStride = cairo_image_surface_get_stride(target);
            if (!pixels)
                return;
        }
        std::uint8_t* row = m_shared.m_row.data();
        for (int py = rowFrom; py < rowTo; ++py) {
            // `over` clears the coverage it lays: the kept mask's row goes
            // through a copy.
            std::memcpy(row, bytes + static_cast<std::ptrdiff_t>(py - top) * at.stride + (from - left),
                static_cast<std::size_t>(to - from));
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(py) * pixelStride);
            if (!cut)
                MaskBlend::over(out + from, row, to - from, source);
            else
                m_shared.m_clip.lay(out, row, py, from, to, false, source);
        }
        dirtyLeft = std::min(dirtyLeft, from), dirtyTop = std::min(dirtyTop, rowFrom);
        dirtyRight = std::max(dirtyRight, to), dirtyBottom = std::max(dirtyBottom, rowTo);
    }
    if (pixels && dirtyLeft < dirtyRight)
        cairo_surface_mark_dirty_rectangle(target, dirtyLeft, dirtyTop, dirtyRight - dirtyLeft, dirtyBottom - dirtyTop);
    if (!throughCairo.empty())
        layThroughCairo(cr, color);
}

void ZoomedGlyphs::layThroughCairo(cairo_t* cr, Color color)
{
    // One mask of the glyphs together, their coverage added as Cairo adds a
    // run's glyphs into one, and one composite through the clip: each costs
    // Cairo a mask of the clip over its box.
    const auto& glyphs = m_shared.m_throughCairo;
    int left = std::numeric_limits<int>::max(), top = left;
    int right = std::numeric_limits<int>::min(), bottom = right;
    for (const Shared::Placed* g : glyphs) {
        const PolygonFill::Coverage& at = g->mask->at;
        left = std::min(left, g->x + at.left), top = std::min(top, g->y + at.top);
        right = std::max(right, g->x + at.left + at.width), bottom = std::max(bottom, g->y + at.top + at.height);
    }
    const int width = right - left, height = bottom - top;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t>& mask = m_shared.m_together;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    auto composite = [&](std::uint8_t* data, int x, int y, int w, int h, int rowBytes) {
        CairoSurfacePtr surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_A8, w, h, rowBytes));
        cairo_mask_surface(cr, surface.get(), x, y);
    };
    if (stride > 0 && bytes <= mask.capacity()) {
        mask.assign(bytes, 0);
        for (const Shared::Placed* g : glyphs) {
            const PolygonFill::Coverage& at = g->mask->at;
            const std::uint8_t* from = m_shared.m_arena.get() + g->mask->offset;
            for (int y = 0; y < at.height; ++y) {
                std::uint8_t* to = mask.data() + static_cast<std::ptrdiff_t>(g->y + at.top - top + y) * stride
                    + (g->x + at.left - left);
                for (int x = 0; x < at.width; ++x)
                    to[x] = static_cast<std::uint8_t>(std::min(255, to[x] + from[y * at.stride + x]));
            }
        }
        composite(mask.data(), left, top, width, height, stride);
    } else {
        for (const Shared::Placed* g : glyphs) {
            const PolygonFill::Coverage& at = g->mask->at;
            composite(m_shared.m_arena.get() + g->mask->offset, g->x + at.left, g->y + at.top, at.width, at.height,
                at.stride);
        }
    }
    cairo_restore(cr);
}

ZoomedGlyphs::Shared::Shared()
    : m_arena(new std::uint8_t[arenaBytes])
{
    // Room up front, so no draw allocates: a run's placings, one glyph's
    // path, a row of the widest mask the fill makes.
    m_placed.reserve(maxRun);
    m_path.reserve(2048);
    m_row.resize(static_cast<std::size_t>(PolygonFill::maxPixels));
    m_throughCairo.reserve(maxRun);
    m_together.reserve(64 * 1024);
}

void ZoomedGlyphs::Shared::forget()
{
    m_masks.fill(Mask {});
    m_filled = 0;
    m_used = 0;
    ++m_forgotten;
}

template <class Make>
const ZoomedGlyphs::Shared::Mask* ZoomedGlyphs::Shared::find(
    std::uint64_t font, unsigned long index, long size, Make&& make)
{
    auto slotOf = [&] {
        std::uint64_t h
            = font * 0x9e3779b97f4a7c15ull ^ index * 0xc2b2ae3d27d4eb4full ^ static_cast<std::uint64_t>(size);
        h ^= h >> 29;
        return static_cast<std::size_t>(h % slots);
    };
    for (std::size_t i = slotOf();; i = (i + 1) % slots) {
        const Mask& m = m_masks[i];
        if (m.font == 0)
            break;
        if (m.font == font && m.index == index && m.size == size)
            return &m;
    }
    // A miss: made where the room left takes it, else in room made afresh,
    // the table kept under three quarters full; none for a glyph the fill
    // does not take.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_filled < slots * 3 / 4) {
            PolygonFill::Coverage at;
            if (make(m_arena.get() + m_used, arenaBytes - m_used, at)) {
                std::size_t i = slotOf();
                while (m_masks[i].font != 0)
                    i = (i + 1) % slots;
                m_masks[i] = { font, index, size, m_used, at };
                ++m_filled;
                ++m_made;
                // Rows start on 4-byte boundaries, as Cairo's A8 images do.
                m_used += (static_cast<std::size_t>(at.stride) * static_cast<std::size_t>(at.height) + 3)
                    & ~std::size_t { 3 };
                return &m_masks[i];
            }
        }
        // Room made afresh helps only where there was too little.
        if (attempt == 0 && m_used > 0)
            forget();
        else
            break;
    }
    return nullptr;
}

} // namespace gfx
