/*
 * Draws translucent cells by compositing a solid colour through a cached coverage mask straight
 * into an image surface's pixels. tryFill first checks the context and sorts the colours, then
 * takes a mask from find or has build make one, wraps the target for pixman and composites cell by
 * cell. Masks are keyed by cells, radius and transform, never by colour, so a colour change reuses
 * them. endFrame advances the frame count that ages the masks, so it belongs after each frame's
 * fills.
 */
#include "Gfx/Cairo/CellFill.hpp"

#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Path.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <pixman.h>

namespace gfx {

namespace {
    constexpr std::uint64_t maskIdleFrames = 120;
    constexpr std::size_t maxColours = 8;
    constexpr int largestMask = 16384;

    bool premultipliedShorts(Color c, pixman_color_t& out)
    {
        auto shorts = c.premultipliedShorts();
        if (!shorts)
            return false;
        // The array comes alpha first while pixman_color_t begins with red, so the fields are set
        // by name.
        out.alpha = (*shorts)[0];
        out.red = (*shorts)[1];
        out.green = (*shorts)[2];
        out.blue = (*shorts)[3];
        return true;
    }

    // The order is that of cairo_matrix_t's own fields, which lets build turn the array back into
    // a matrix.
    std::array<double, 6> matrixOf(cairo_t* cr)
    {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
    }
}

// The pixman image goes before the surface whose pixels it points into. A lastUsed of 0 marks the
// slot free: find passes over it and tryFill takes it first for a new mask.
void CellFill::Entry::release()
{
    maskImage.reset();
    mask.reset();
    cells.clear();
    boxes.clear();
    usable = false;
    lastUsed = 0;
}

// Entries whose build failed count too, as they keep their slot; m_once does not.
std::size_t CellFill::cachedMaskCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.lastUsed != 0; }));
}

// With the limit at 120, a mask last used in frame 10 survives until the count reaches 131. The
// one-off mask goes at every frame's end.
void CellFill::endFrame()
{
    ++m_frame;
    m_once.release();
    for (auto& e : m_entries)
        if (e.lastUsed != 0 && m_frame - e.lastUsed > maskIdleFrames)
            e.release();
}

// An unusable entry is returned as well, so cells that build refused are not tried again each
// frame. The byte comparison can tell -0.0 from 0.0, which costs only a rebuild.
CellFill::Entry* CellFill::find(std::span<const Rect> cells, double radius, const std::array<double, 6>& matrix)
{
    for (auto& e : m_entries) {
        if (e.lastUsed == 0 || e.radius != radius || e.matrix != matrix || e.cells.size() != cells.size())
            continue;
        if (std::memcmp(e.cells.data(), cells.data(), cells.size_bytes()) == 0)
            return &e;
    }
    return nullptr;
}

// The key is stored before anything can fail and usable is set last, so each early return leaves
// an entry that records the refusal.
void CellFill::build(
    Entry& e, const cairo_t* cr, std::span<const Rect> cells, double radius, const std::array<double, 6>& matrix)
{
    e.release();
    e.cells.assign(cells.begin(), cells.end());
    e.radius = radius;
    e.matrix = matrix;
    e.lastUsed = m_frame;

    // Each cell's device pixels: its rect's corners, rounded outwards. The
    // rounded corners and Cairo's 1/256-pixel snapping stay inside.
    cairo_matrix_t m { matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5] };
    // The bounds start inside out, so if no cell has any area, right stays below left and the
    // build stops.
    int left = largestMask, top = largestMask, right = -largestMask, bottom = -largestMask;
    e.boxes.reserve(cells.size());
    for (const Rect& c : cells) {
        Rect r = c.standardized();
        double xs[4] = { r.minX(), r.maxX(), r.minX(), r.maxX() };
        double ys[4] = { r.minY(), r.minY(), r.maxY(), r.maxY() };
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (int k = 0; k < 4; ++k) {
            cairo_matrix_transform_point(&m, &xs[k], &ys[k]);
            x0 = std::min(x0, xs[k]);
            x1 = std::max(x1, xs[k]);
            y0 = std::min(y0, ys[k]);
            y1 = std::max(y1, ys[k]);
        }
        if (!(x0 > -largestMask && x1 < largestMask && y0 > -largestMask && y1 < largestMask))
            return; // not a number, or far off any surface
        // A cell from 10.2 to 14.5 gets x 10 and width 15 - 10 = 5.
        Box b { static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0 };
        b.w = static_cast<int>(std::ceil(x1)) - b.x;
        b.h = static_cast<int>(std::ceil(y1)) - b.y;
        // An empty cell still gets a box, because tryFill pairs boxes and cells by index.
        if (r.isEmpty())
            b.w = b.h = 0;
        e.boxes.push_back(b);
        if (b.w > 0 && b.h > 0) {
            left = std::min(left, b.x);
            top = std::min(top, b.y);
            right = std::max(right, b.x + b.w);
            bottom = std::max(bottom, b.y + b.h);
        }
    }
    if (right <= left || bottom <= top || right - left > largestMask || bottom - top > largestMask)
        return;
    const int w = right - left, h = bottom - top;

    // A pixel claimed by two cells would take both colours; such cells go
    // through plain fills.
    m_owner.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (const Box& b : e.boxes) {
        for (int y = b.y; y < b.y + b.h; ++y) {
            std::uint8_t* row = m_owner.data() + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(w);
            for (int x = b.x; x < b.x + b.w; ++x) {
                // Cells that meet inside a pixel are refused: 0 to 10.5 and 10.5 to 20 both claim
                // column 10.
                if (row[x - left])
                    return;
                row[x - left] = 1;
            }
        }
    }
    // One byte per pixel of the whole bounding box can reach 256 MiB, so the memory is not held
    // between builds.
    m_owner.clear();
    m_owner.shrink_to_fit();

    e.mask.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(e.mask.get()) != CAIRO_STATUS_SUCCESS)
        return;
    // Rounded cells take the coverage the box route gives each one filled
    // alone, so a grid and a few of its cells drawn by themselves leave the
    // same pixels, and Cairo's scan conversion of every corner is spared.
    cairo_surface_flush(e.mask.get());
    unsigned char* bytes = cairo_image_surface_get_data(e.mask.get());
    const int stride = cairo_image_surface_get_stride(e.mask.get());
    bool covered = true;
    // The first cell coverInto refuses ends the loop, and the other branch wipes what earlier
    // cells wrote before Cairo fills them all.
    for (std::size_t i = 0; i < cells.size() && covered; ++i)
        covered = cells[i].isEmpty() || m_boxes.coverInto(m, cells[i], radius, bytes, stride, left, top, w, h);
    if (covered) {
        cairo_surface_mark_dirty(e.mask.get());
    } else {
        // Every cell at once, in white, through the target's own transform:
        // the device offset shifts whole pixels only, so the coverage is
        // exactly what filling on the target computes.
        std::memset(bytes, 0, static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
        cairo_surface_mark_dirty(e.mask.get());
        // With left at 40, device column 43 lands in mask column 3.
        cairo_surface_set_device_offset(e.mask.get(), -left, -top);
        CairoPtr maskCr(cairo_create(e.mask.get()));
        cairo_t* mc = maskCr.get();
        cairo_set_matrix(mc, &m);
        // A new context starts with Cairo's defaults, so the settings that shape coverage are
        // copied from the target's context.
        cairo_set_tolerance(mc, cairo_get_tolerance(const_cast<cairo_t*>(cr)));
        cairo_set_fill_rule(mc, cairo_get_fill_rule(const_cast<cairo_t*>(cr)));
        Path path;
        for (const Rect& c : cells)
            path.appendRoundedRect(c, radius, radius);
        CairoCanvas::appendPath(mc, path);
        cairo_set_source_rgba(mc, 1, 1, 1, 1);
        cairo_fill(mc);
        maskCr.reset();
        cairo_surface_flush(e.mask.get());
    }
    // pixman wraps these bytes without copying them, so the surface has to outlive the image.
    e.maskImage.reset(pixman_image_create_bits(PIXMAN_a8, w, h,
        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(e.mask.get())),
        cairo_image_surface_get_stride(e.mask.get())));
    if (!e.maskImage)
        return;
    e.left = left;
    e.top = top;
    e.usable = true;
}

// Returns an image the cache still owns, or null on failure. A call brings at most eight colours
// and there are eight slots, so evicting the least recently used never drops an image the same
// call already fetched.
pixman_image_t* CellFill::solid(Color c)
{
    pixman_color_t pc;
    if (!premultipliedShorts(c, pc))
        return nullptr;
    std::uint64_t key = (std::uint64_t { pc.alpha } << 48) | (std::uint64_t { pc.red } << 32)
        | (std::uint64_t { pc.green } << 16) | pc.blue;
    // tryFill asks only for colours with alpha below 0xff00, so the key is never all ones and its
    // complement never 0.
    key = ~key; // never 0, which marks an empty slot
    Solid* oldest = &m_solids[0];
    for (auto& s : m_solids) {
        if (s.image && s.key == key) {
            s.lastUsed = ++m_solidUses;
            return s.image.get();
        }
        if (s.lastUsed < oldest->lastUsed)
            oldest = &s;
    }
    oldest->image.reset(pixman_image_create_solid_fill(&pc));
    oldest->key = key;
    oldest->lastUsed = ++m_solidUses;
    return oldest->image.get();
}

pixman_image_t* CellFill::target(cairo_surface_t* surface)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    pixman_image_t* cached = m_targetImage.get();
    // A later surface may reuse an old one's address, so the pixel pointer, size and stride are
    // compared too.
    if (cached && surface == m_targetSurface && data == m_targetData
        && pixman_image_get_width(cached) == cairo_image_surface_get_width(surface)
        && pixman_image_get_height(cached) == cairo_image_surface_get_height(surface)
        && pixman_image_get_stride(cached) == cairo_image_surface_get_stride(surface))
        return cached;
    m_targetImage.reset();
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return nullptr;
    m_targetImage.reset(pixman_image_create_bits(format == CAIRO_FORMAT_ARGB32 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        reinterpret_cast<std::uint32_t*>(data), cairo_image_surface_get_stride(surface)));
    m_targetSurface = surface;
    m_targetData = data;
    return m_targetImage.get();
}

// A false return means nothing was drawn. After true, the caller still has to fill the cells whose
// colours are set in `opaque`.
bool CellFill::tryFill(cairo_t* cr, std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
    std::span<const Color> colours, std::uint64_t& opaque, bool keep)
{
    opaque = 0;
    if (cells.empty() || colourOf.size() < cells.size() || colours.size() > maxColours)
        return false;
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT)
        return false;
    cairo_surface_t* surface = cairo_get_target(cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    double dx, dy, sx, sy;
    cairo_surface_get_device_offset(surface, &dx, &dy);
    cairo_surface_get_device_scale(surface, &sx, &sy);
    // pixman addresses raw pixels, and the context's matrix does not include the surface's offset
    // or scale, so boxes would land in the wrong place.
    if (dx != 0 || dy != 0 || sx != 1 || sy != 1)
        return false;

    std::array<pixman_image_t*, maxColours> sources {};
    bool anyTranslucent = false;
    for (std::size_t k = 0; k < colours.size(); ++k) {
        pixman_color_t pc;
        if (!premultipliedShorts(colours[k], pc))
            return false;
        // Opaque colours keep a null source, which makes the drawing loop skip their cells.
        // Opaque, translucent, opaque gives bits 101, or 5.
        if (pc.alpha >= 0xff00) { // what Cairo counts as opaque
            opaque |= std::uint64_t { 1 } << k;
            continue;
        }
        if (!(sources[k] = solid(colours[k])))
            return false;
        anyTranslucent = true;
    }
    if (!anyTranslucent)
        return true;

    std::array<double, 6> matrix = matrixOf(cr);
    // Even a one-off draw uses a cached mask if one matches; only a miss builds into m_once.
    Entry* e = find(cells, radius, matrix);
    if (!e && !keep) {
        e = &m_once;
        build(*e, cr, cells, radius, matrix);
    } else if (!e) {
        // Free slots hold 0 and m_frame starts at 1, so a free slot is taken before the oldest
        // mask is replaced.
        e = &*std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        build(*e, cr, cells, radius, matrix);
    }
    e->lastUsed = m_frame;
    if (!e->usable) {
        opaque = 0;
        return false;
    }
    // Cairo has to finish pending drawing before pixman writes to the same memory.
    cairo_surface_flush(surface);
    pixman_image_t* dst = target(surface);
    if (!dst) {
        opaque = 0;
        return false;
    }

    int x0 = largestMask, y0 = largestMask, x1 = -largestMask, y1 = -largestMask;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::uint8_t k = colourOf[i];
        const Box& b = e->boxes[i];
        // An index beyond the palette draws nothing.
        if (k >= colours.size() || !sources[k] || b.w <= 0 || b.h <= 0)
            continue;
        // The mask offset is relative to its origin: a box at 43 with left at 40 reads from mask
        // column 3.
        pixman_image_composite32(
            PIXMAN_OP_OVER, sources[k], e->maskImage.get(), dst, 0, 0, b.x - e->left, b.y - e->top, b.x, b.y, b.w, b.h);
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    // Cairo must be told of pixels changed behind its back; if no cell was drawn, the bounds are
    // still inside out and nothing is marked.
    if (x1 > x0 && y1 > y0)
        cairo_surface_mark_dirty_rectangle(surface, x0, y0, x1 - x0, y1 - y0);
    ++m_maskedFills;
    return true;
}

} // namespace gfx
