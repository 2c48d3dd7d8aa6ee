#include "Gfx/Cairo/CairoCanvas.hpp"

#include "Gfx/Cairo/FrameStroke.hpp"
#include "Gfx/Cairo/ImageMemory.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Gfx/RectOps.hpp"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <mutex>

namespace gfx {

namespace {
    constexpr double degrees = M_PI / 180.0;

    cairo_line_cap_t cairoCap(LineCap c)
    {
        return c == LineCap::round ? CAIRO_LINE_CAP_ROUND
            : c == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                   : CAIRO_LINE_CAP_BUTT;
    }

    cairo_line_join_t cairoJoin(LineJoin j)
    {
        return j == LineJoin::round ? CAIRO_LINE_JOIN_ROUND
            : j == LineJoin::bevel  ? CAIRO_LINE_JOIN_BEVEL
                                    : CAIRO_LINE_JOIN_MITER;
    }

    void setSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

    std::uint64_t newPixelsToken()
    {
        static std::atomic<std::uint64_t> next { 1 };
        return next++;
    }

    // Cairo turns a source colour into 16-bit premultiplied components and,
    // on these formats, blends only their top 8 bits, as `Color::pixelKey`.
    bool eightBitImage(cairo_surface_t* s)
    {
        if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
            return false;
        cairo_format_t f = cairo_image_surface_get_format(s);
        return f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24;
    }
}

// The side canvas's text goes through a renderer of its own, with its own
// font map and caches, as the main thread's may be shaping at the same time.
struct CairoCanvas::Side {
    TextRenderer text;
    unsigned char* data = nullptr;
    CairoSurfacePtr image; // over `data`
    std::unique_ptr<CairoCanvas> canvas;
};

CairoCanvas::CairoCanvas(cairo_surface_t* surface, TextRenderer& text)
    : CairoCanvas(surface, text, std::make_shared<SharedPictures>())
{
    // As much as the image itself, and no more than a 4K screen's pictures
    // spare their cost in memory: past a dozen megabytes the panels left out
    // are those that spare least. On a 1080p wall the whole image lets the
    // rings and the terminal keep theirs too, which spares a tenth of a
    // story frame's work for some 4 MB.
    constexpr std::size_t mostBudget = 12 << 20;
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
        setPictureBudget(std::min(mostBudget,
            static_cast<std::size_t>(cairo_image_surface_get_stride(surface))
                * static_cast<std::size_t>(cairo_image_surface_get_height(surface))));
}

CairoCanvas::CairoCanvas(cairo_surface_t* surface, TextRenderer& text, std::shared_ptr<SharedPictures> pictures)
    : m_targetCr(cairo_create(surface))
    , m_cr(m_targetCr.get())
    , m_target(surface)
    , m_text(text)
    , m_pixelsToken(newPixelsToken())
    , m_eightBitTarget(eightBitImage(surface))
    , m_pictures(std::move(pictures))
{
    m_stack.reserve(32);
}

CairoCanvas::~CairoCanvas() = default;

Canvas* CairoCanvas::sideCanvas()
{
    if (layerOpen() || m_directLayer || !m_target || cairo_surface_get_type(m_target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    unsigned char* data = cairo_image_surface_get_data(m_target);
    if (!data)
        return nullptr;
    if (!m_side)
        m_side = std::make_unique<Side>();
    Side& side = *m_side;
    const cairo_format_t format = cairo_image_surface_get_format(m_target);
    const int width = cairo_image_surface_get_width(m_target), height = cairo_image_surface_get_height(m_target);
    const int stride = cairo_image_surface_get_stride(m_target);
    cairo_surface_t* image = side.image.get();
    if (!image || side.data != data || cairo_image_surface_get_format(image) != format
        || cairo_image_surface_get_width(image) != width || cairo_image_surface_get_height(image) != height
        || cairo_image_surface_get_stride(image) != stride) {
        side.canvas.reset();
        side.image.reset(cairo_image_surface_create_for_data(data, format, width, height, stride));
        side.data = data;
        if (cairo_surface_status(side.image.get()) != CAIRO_STATUS_SUCCESS) {
            side.image.reset();
            return nullptr;
        }
        side.canvas.reset(new CairoCanvas(side.image.get(), side.text, m_pictures));
    }
    CairoCanvas& c = *side.canvas;
    // The owner's pixels: flushed, as the side canvas reads and writes them
    // behind the target's back.
    cairo_surface_flush(m_target);
    c.m_heightPoints = m_heightPoints;
    c.m_scale = m_scale;
    c.m_pixelsToken = m_pixelsToken;
    c.resetFrameState();
    return &c;
}

bool CairoCanvas::beginCachedLayer(std::uint64_t key, const Rect& r)
{
    if (layerOpen() || m_directLayer)
        return true; // no nesting: draw straight into the open layer
    // The layer's pixel box: the rect in device space, rounded outwards.
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(m_cr, &x0, &y0);
    cairo_user_to_device(m_cr, &x1, &y1);
    int left = static_cast<int>(std::floor(std::min(x0, x1)));
    int top = static_cast<int>(std::floor(std::min(y0, y1)));
    int right = static_cast<int>(std::ceil(std::max(x0, x1)));
    int bottom = static_cast<int>(std::ceil(std::max(y0, y1)));
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return true;

    bool valid = m_layer && key == m_layerKey && left == m_layerX && top == m_layerY && w == m_layerW && h == m_layerH
        && m_heightPoints == m_layerHeightPoints && m_scale == m_layerScale;
    if (valid) {
        paintLayer();
        return false;
    }
    // The first screen-size layer is drawn straight onto the target: there
    // is nothing cached to paint yet, and the layer costs an image of fresh
    // memory and a copy, 15 ms of a 4K wall's first frame. The next frame
    // that asks makes the layer.
    if (!m_layer && !m_layerPutOff
        && static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >= ImageMemory::largeImageBytes) {
        m_layerPutOff = true;
        m_directLayer = true;
        m_layerDepth = m_stack.size();
        save();
        return true;
    }

    if (!m_layer || w != m_layerW || h != m_layerH) {
        m_layerCr.reset();
        m_layer.reset(ImageMemory::createSurface(CAIRO_FORMAT_RGB24, w, h));
        m_layerCr.reset(cairo_create(m_layer.get()));
    }
    m_layerKey = key;
    m_layerX = left;
    m_layerY = top;
    m_layerW = w;
    m_layerH = h;
    m_layerHeightPoints = m_heightPoints;
    m_layerScale = m_scale;

    // Draw the content with the target's transform, shifted to the layer's
    // origin, so its pixels are exactly what direct drawing would give.
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    cairo_t* layerCr = m_layerCr.get();
    cairo_reset_clip(layerCr);
    cairo_identity_matrix(layerCr);
    cairo_translate(layerCr, -left, -top);
    cairo_transform(layerCr, &m);
    cairo_set_operator(layerCr, CAIRO_OPERATOR_OVER);
    m_cr = layerCr;
    m_layerDepth = m_stack.size();
    save();
    return true;
}

void CairoCanvas::endCachedLayer()
{
    if (m_directLayer) {
        m_directLayer = false;
        while (m_stack.size() > m_layerDepth)
            restore();
        return;
    }
    if (!layerOpen())
        return;
    while (m_stack.size() > m_layerDepth)
        restore();
    cairo_surface_flush(m_layer.get());
    m_cr = m_targetCr.get();
    paintLayer();
}

void CairoCanvas::paintLayer()
{
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, m_layerX, m_layerY, m_layerW, m_layerH);
    cairo_set_source_surface(m_cr, m_layer.get(), m_layerX, m_layerY);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void CairoCanvas::retarget(cairo_surface_t* surface)
{
    // A layer left open is incomplete.
    if (layerOpen())
        m_layerKey = 0;
    // The new context starts with nothing saved.
    m_stack.clear();
    m_directLayer = false;
    m_targetCr.reset(cairo_create(surface));
    m_cr = m_targetCr.get();
    m_target = surface;
}

void CairoCanvas::beginFrame(double heightPoints, double scale)
{
    if (layerOpen()) {
        // A frame that left its layer open: the layer is incomplete.
        while (m_stack.size() > m_layerDepth)
            restore();
        m_cr = m_targetCr.get();
        m_layerKey = 0;
    }
    m_directLayer = false;
    if (heightPoints != m_heightPoints || scale != m_scale) {
        m_pixelsToken = newPixelsToken();
        // Kept under the old geometry, they can never go back.
        releasePictures();
    }
    m_heightPoints = heightPoints;
    m_scale = scale;
    resetFrameState();
}

void CairoCanvas::resetFrameState()
{
    // Drop whatever an unbalanced frame left behind.
    while (!m_stack.empty()) {
        cairo_restore(m_cr);
        m_stack.pop_back();
    }
    cairo_reset_clip(m_cr);
    cairo_new_path(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_translate(m_cr, 0, m_heightPoints * m_scale);
    cairo_scale(m_cr, m_scale, -m_scale);
    m_state = State {};
}

void CairoCanvas::endFrame()
{
    m_text.endFrame();
    m_cellFill.endFrame();
    if (m_side && m_side->canvas) {
        // What the side drew is in the target's pixels now.
        cairo_surface_mark_dirty(m_target);
        m_side->canvas->endFrame();
    }
}

Rect CairoCanvas::pixelAligned(const Rect& r)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(m_cr, &x0, &y0);
    cairo_user_to_device(m_cr, &x1, &y1);
    double left = std::floor(std::min(x0, x1)), right = std::ceil(std::max(x0, x1));
    double top = std::floor(std::min(y0, y1)), bottom = std::ceil(std::max(y0, y1));
    cairo_device_to_user(m_cr, &left, &top);
    cairo_device_to_user(m_cr, &right, &bottom);
    return Rect { std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top) };
}

Rect CairoCanvas::pixelSnapped(const Rect& r)
{
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(m_cr, &x0, &y0);
    cairo_user_to_device(m_cr, &x1, &y1);
    x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
    cairo_device_to_user(m_cr, &x0, &y0);
    cairo_device_to_user(m_cr, &x1, &y1);
    return Rect { std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0) };
}

PixelPictures::Box CairoCanvas::frameBox(const Rect& r) const
{
    // The frame's own transform (beginFrame), not the current one. The
    // small margins absorb the rounding of a rect already on pixels.
    constexpr double slack = 1e-6;
    double left = std::floor(r.minX() * m_scale + slack);
    double right = std::ceil(r.maxX() * m_scale - slack);
    double top = std::floor((m_heightPoints - r.maxY()) * m_scale + slack);
    double bottom = std::ceil((m_heightPoints - r.minY()) * m_scale - slack);
    if (!(right > left) || !(bottom > top) || left < 0 || top < 0 || right > 1 << 16 || bottom > 1 << 16)
        return {};
    return { static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
        static_cast<int>(bottom - top) };
}

bool CairoCanvas::keepPicture(std::size_t slot, const Rect& r)
{
    // Inside a cached layer the pixels being drawn are not the target's.
    if (layerOpen())
        return false;
    std::lock_guard hold(m_pictures->lock);
    return m_pictures->store.keep(m_target, slot, frameBox(r));
}

bool CairoCanvas::putPictureBack(std::size_t slot, const Rect& r)
{
    if (layerOpen())
        return false;
    std::lock_guard hold(m_pictures->lock);
    return m_pictures->store.putBack(m_target, slot, frameBox(r));
}

bool CairoCanvas::putPicturePartBack(std::size_t slot, const Rect& r, const Rect& part)
{
    if (layerOpen())
        return false;
    std::lock_guard hold(m_pictures->lock);
    return m_pictures->store.putBackPart(m_target, slot, frameBox(r), frameBox(part));
}

bool CairoCanvas::keepPicturePart(std::size_t slot, const Rect& r, const Rect& part)
{
    std::lock_guard hold(m_pictures->lock);
    if (layerOpen()) {
        m_pictures->store.drop(slot);
        return false;
    }
    return m_pictures->store.keepPart(m_target, slot, frameBox(r), frameBox(part));
}

void CairoCanvas::releasePictures()
{
    std::lock_guard hold(m_pictures->lock);
    m_pictures->store.clear();
}

void CairoCanvas::dropPicture(std::size_t slot)
{
    std::lock_guard hold(m_pictures->lock);
    m_pictures->store.drop(slot);
}

std::size_t CairoCanvas::pictureBytes() const
{
    std::lock_guard hold(m_pictures->lock);
    return m_pictures->store.bytes();
}

std::size_t CairoCanvas::pictureBudget() const
{
    std::lock_guard hold(m_pictures->lock);
    return m_pictures->store.budget();
}

void CairoCanvas::setPictureBudget(std::size_t bytes)
{
    std::lock_guard hold(m_pictures->lock);
    m_pictures->store.setBudget(bytes);
}

std::size_t CairoCanvas::pictureSize(const Rect& r) const
{
    // Nothing for a rect the image cannot hold: no picture can be kept of it.
    return PixelPictures::fits(m_target, frameBox(r)) ? PixelPictures::bytesFor(frameBox(r)) : 0;
}

void CairoCanvas::save()
{
    cairo_save(m_cr);
    m_stack.push_back(m_state);
}

void CairoCanvas::restore()
{
    if (m_stack.empty())
        return;
    cairo_restore(m_cr);
    m_state = m_stack.back();
    m_stack.pop_back();
}

void CairoCanvas::translate(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
void CairoCanvas::scale(double sx, double sy) { cairo_scale(m_cr, sx, sy); }

void CairoCanvas::concat(const AffineTransform& m)
{
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(m_cr, &cm);
}

void CairoCanvas::appendPath(cairo_t* cr, const Path& p)
{
    cairo_new_path(cr);
    for (const auto& e : p.elements()) {
        switch (e.op) {
        case Path::Op::move:
            cairo_move_to(cr, e.p.x, e.p.y);
            break;
        case Path::Op::line:
            cairo_line_to(cr, e.p.x, e.p.y);
            break;
        case Path::Op::curve:
            cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y);
            break;
        case Path::Op::arc:
            // y is up here, so increasing angles run counter-clockwise.
            if (e.clockwise)
                cairo_arc_negative(cr, e.p.x, e.p.y, e.c1.x, e.c2.x * degrees, e.c2.y * degrees);
            else
                cairo_arc(cr, e.p.x, e.p.y, e.c1.x, e.c2.x * degrees, e.c2.y * degrees);
            break;
        case Path::Op::close:
            cairo_close_path(cr);
            break;
        }
    }
}

bool CairoCanvas::clipCutsPixels() const
{
    // Boxes go through `RectFill` only under a clip box off the pixel grid,
    // which Cairo lays through a mask of the clip: elsewhere Cairo fills a
    // box's rows in runs as cheaply, to the same bytes.
    const Rect* box = clipBox();
    return m_state.clipped && box
        && (box->minX() != std::floor(box->minX()) || box->minY() != std::floor(box->minY())
            || box->maxX() != std::floor(box->maxX()) || box->maxY() != std::floor(box->maxY()));
}

void CairoCanvas::fill(const Path& p)
{
    // The route never depends on the clip, so a partial repaint draws what
    // a whole one does.
    if ((clipCutsPixels() && m_rectFill.tryFill(m_cr, p, m_state.fill, m_state.clipped, clipBox()))
        || m_boxFill.tryFill(m_cr, p, m_state.fill, m_state.clipped, clipBox())
        || m_boxFill.tryFillEach(m_cr, p, m_state.fill, m_state.clipped, clipBox())
        || m_polygonFill.tryFill(m_cr, p, m_state.fill, m_state.clipped, clipBox()))
        return;
    appendPath(p);
    setSource(m_cr, m_state.fill);
    cairo_fill(m_cr);
}

void CairoCanvas::stroke(const Path& p)
{
    auto strokeOnce = [&] {
        appendPath(p);
        setSource(m_cr, m_state.stroke);
        cairo_set_line_width(m_cr, p.lineWidth());
        cairo_set_line_cap(m_cr, cairoCap(p.lineCap()));
        cairo_set_line_join(m_cr, cairoJoin(p.lineJoin()));
        cairo_stroke(m_cr);
    };
    // Panel frames stay with Cairo: banded, its stroker costs about what
    // the distance coverage does along their long edges, and keeps its exact
    // corners. Long straight traces go to the distance coverage even so. The
    // route never depends on the clip, so a partial repaint draws what a
    // whole one does.
    FrameStroke::Clips clips;
    const bool frame = FrameStroke::plan(m_cr, p, false, clips);
    if ((!frame || StrokePieces::isLongTrace(p))
        && m_thinStroke.tryStroke(m_cr, p, m_state.stroke, m_state.clipped, clipBox()))
        return;
    if (!frame || m_state.clipped) {
        strokeOnce();
        return;
    }
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    for (const auto& c : clips) {
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, c[0], c[1], c[2], c[3]);
        cairo_clip(m_cr);
        cairo_set_matrix(m_cr, &m);
        strokeOnce();
        cairo_restore(m_cr);
    }
}

void CairoCanvas::fillRect(const Rect& r)
{
    if (clipCutsPixels() && m_rectFill.tryFillRect(m_cr, r, m_state.fill, m_state.clipped, clipBox()))
        return;
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    setSource(m_cr, m_state.fill);
    cairo_fill(m_cr);
}

void CairoCanvas::fillCells(
    std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf, std::span<const Color> colours)
{
    fillCellsKept(cells, radius, colourOf, colours, true);
}

void CairoCanvas::fillCellsOnce(
    std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf, std::span<const Color> colours)
{
    fillCellsKept(cells, radius, colourOf, colours, false);
}

void CairoCanvas::fillCellsKept(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
    std::span<const Color> colours, bool keep)
{
    // A clip would cut the coverage the masks hold; clipped cells are rare
    // enough to go through plain fills.
    std::uint64_t opaque = 0;
    if (!m_state.clipped && m_cellFill.tryFill(m_cr, cells, radius, colourOf, colours, opaque, keep)) {
        if (opaque)
            fillCellsAlone(cells, radius, colourOf, colours, opaque);
        // The fill colour ends where one fill per colour leaves it: at the
        // last colour that had cells.
        std::size_t last = colours.size();
        for (std::size_t i = 0; i < cells.size() && i < colourOf.size(); ++i)
            if (colourOf[i] < colours.size() && (last == colours.size() || colourOf[i] > last))
                last = colourOf[i];
        if (last < colours.size())
            m_state.fill = colours[last];
        return;
    }
    fillCellsAlone(cells, radius, colourOf, colours);
}

void CairoCanvas::fillCellsAlone(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
    std::span<const Color> colours, std::uint64_t which)
{
    // Plain boxes are Cairo's either way, and one fill a colour costs less.
    if (radius <= 0) {
        fillCellsByColour(cells, radius, colourOf, colours, which);
        return;
    }
    for (std::size_t k = 0; k < colours.size() && k < noColour; ++k) {
        if (k < 64 && !(which >> k & 1))
            continue;
        bool any = false;
        for (std::size_t i = 0; i < cells.size() && i < colourOf.size(); ++i) {
            if (colourOf[i] != k)
                continue;
            if (!any)
                setFillColor(colours[k]);
            any = true;
            m_cellPath.clear();
            m_cellPath.appendRoundedRect(cells[i], radius, radius);
            if (m_boxFill.tryFill(m_cr, m_cellPath, m_state.fill, m_state.clipped, clipBox()))
                continue;
            appendPath(m_cellPath);
            setSource(m_cr, m_state.fill);
            cairo_fill(m_cr);
        }
    }
}

void CairoCanvas::clipToRect(const Rect& r)
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cr, &m);
    if (m.xy == 0 && m.yx == 0 && (m_state.clipIsBox || !m_state.clipped)) {
        double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
        cairo_user_to_device(m_cr, &x0, &y0);
        cairo_user_to_device(m_cr, &x1, &y1);
        Rect box { std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0) };
        m_state.clipBox = m_state.clipped ? intersect(m_state.clipBox, box) : box;
        m_state.clipIsBox = true;
    } else {
        m_state.clipIsBox = false;
    }
    m_state.clipped = true;
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    cairo_clip(m_cr);
}

void CairoCanvas::clipToPath(const Path& p)
{
    m_state.clipped = true;
    m_state.clipIsBox = false;
    appendPath(p);
    cairo_clip(m_cr);
}

void CairoCanvas::drawText(std::string_view text, Point at, const Font& font, Color color)
{
    m_text.drawAt(m_cr, text, at, font, color, { m_scale, m_state.clipped, clipBox() });
}

void CairoCanvas::drawText(std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align)
{
    m_text.drawIn(m_cr, text, in, font, color, align, { m_scale, m_state.clipped, clipBox() });
}

void CairoCanvas::drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color)
{
    m_text.drawAtPoints(m_cr, text, at, font, color, { m_scale, m_state.clipped, clipBox() });
}

std::optional<Rect> CairoCanvas::textInkBox(std::string_view text, const Font& font)
{
    return m_textInk.box(m_text, text, font, m_scale);
}

Size CairoCanvas::measureText(std::string_view text, const Font& font) { return m_text.measure(text, font); }

FontMetrics CairoCanvas::metrics(const Font& font) { return m_text.metrics(font); }

} // namespace gfx
