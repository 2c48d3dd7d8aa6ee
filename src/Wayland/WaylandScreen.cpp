/*
 * Puts one wall surface on an output and keeps it sized, drawn and committed. The constructor sets
 * up the surface and its role; configure, scale and output changes then only record sizes and set
 * `m_resize`. The next accepted `frame` call applies them through `allocate`, ticks the view,
 * draws into a free buffer and commits it with a frame callback. Until that callback fires `ready`
 * is false, which is how the compositor sets the pace.
 */
#include "Wayland/WaylandScreen.hpp"

#include "Wayland/WaylandOutput.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fractional-scale-v1-client.h>
#include <viewporter-client.h>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-shell-client.h>

namespace glimmer {

// `shared` and `output` are kept by reference and must outlive the screen.
WaylandScreen::WaylandScreen(const Shared& shared, WaylandOutput& output)
    : m_shared(shared)
    , m_output(output)
{
    const WaylandGlobals& g = shared.globals;
    m_surface = wl_compositor_create_surface(g.compositor);
    // Nothing shows through the wall, so the compositor need not draw
    // what lies under it.
    wl_region* opaque = wl_compositor_create_region(g.compositor);
    // The largest possible region covers the surface at whatever size it gets, so it need not be
    // set again on a resize.
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(m_surface, opaque);
    wl_region_destroy(opaque);

    // Both protocols are needed together: the first tells the fractional scale, the second maps a
    // buffer of that pixel size back to the surface's logical size.
    if (g.fractionalScale && g.viewporter) {
        static const wp_fractional_scale_v1_listener listener { .preferred_scale = &WaylandScreen::preferredScale };
        m_viewport = wp_viewporter_get_viewport(g.viewporter, m_surface);
        m_fractional = wp_fractional_scale_manager_v1_get_fractional_scale(g.fractionalScale, m_surface);
        wp_fractional_scale_v1_add_listener(m_fractional, &listener, this);
    }
    if (shared.shell == WaylandSetup::Shell::layerShell)
        makeLayerSurface();
    else
        makeToplevel();
    // This first commit carries no buffer. It asks the compositor for the initial configure, which
    // has to be acknowledged before a buffer may be attached.
    wl_surface_commit(m_surface);
}

// Objects that depend on the surface go first, then the surface itself. The protocols require this
// order for the role objects, with the toplevel before its xdg_surface.
WaylandScreen::~WaylandScreen()
{
    if (m_view)
        m_view->stopAnimation();
    // Dropping the pending callback here keeps `frameDone` from being called with a screen that is
    // gone.
    m_frameCallback.reset();
    if (m_fractional)
        wp_fractional_scale_v1_destroy(m_fractional);
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    if (m_layerSurface)
        zwlr_layer_surface_v1_destroy(m_layerSurface);
    if (m_toplevel)
        xdg_toplevel_destroy(m_toplevel);
    if (m_xdgSurface)
        xdg_surface_destroy(m_xdgSurface);
    wl_surface_destroy(m_surface);
    // The buffers go after the surface that showed them.
    for (auto& b : m_buffers)
        b.reset();
}

void WaylandScreen::makeLayerSurface()
{
    static const zwlr_layer_surface_v1_listener listener {
        .configure = &WaylandScreen::layerConfigure,
        .closed = &WaylandScreen::layerClosed,
    };
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        m_shared.globals.layerShell, m_surface, m_output.output(), ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "glimmerdeck");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &listener, this);
    // A size of 0 by 0 is allowed only with opposite edges anchored, as the next call does; the
    // compositor then picks the size and sends it in the configure event.
    zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_anchor(m_layerSurface,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
            | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels and bars too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    // Keys come to the wall, so a key press ends it.
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

void WaylandScreen::makeToplevel()
{
    // libwayland aborts when an event has a null handler. The two null entries therefore rely on
    // xdg_wm_base being bound below version 4, where neither event exists yet.
    static const xdg_surface_listener surfaceListener { .configure = &WaylandScreen::xdgConfigure };
    static const xdg_toplevel_listener toplevelListener {
        .configure = &WaylandScreen::toplevelConfigure,
        .close = &WaylandScreen::toplevelClose,
        .configure_bounds = nullptr,
        .wm_capabilities = nullptr,
    };
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_shared.globals.xdgShell, m_surface);
    xdg_surface_add_listener(m_xdgSurface, &surfaceListener, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    xdg_toplevel_add_listener(m_toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(m_toplevel, "Glimmerdeck");
    xdg_toplevel_set_app_id(m_toplevel, "glimmerdeck");
    xdg_toplevel_set_fullscreen(m_toplevel, m_output.output());
}

// Size and serial come in one event here. The size is only noted; buffers change in the next
// accepted frame, so several configures in a row cost one reallocation.
void WaylandScreen::layerConfigure(
    void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto* self = static_cast<WaylandScreen*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    self->m_pendingWidth = static_cast<int>(width);
    self->m_pendingHeight = static_cast<int>(height);
    self->m_configured = true;
    self->m_resize = true;
}

// Only this screen is marked closed, which makes `ready` false for good; the wall on other outputs
// is not told to end.
void WaylandScreen::layerClosed(void* data, zwlr_layer_surface_v1*)
{
    static_cast<WaylandScreen*>(data)->m_closed = true;
}

// This event ends a configure sequence: `toplevelConfigure` has already stored the size that is
// acknowledged here.
void WaylandScreen::xdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
{
    auto* self = static_cast<WaylandScreen*>(data);
    xdg_surface_ack_configure(surface, serial);
    self->m_configured = true;
    self->m_resize = true;
}

void WaylandScreen::toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*)
{
    auto* self = static_cast<WaylandScreen*>(data);
    self->m_pendingWidth = width;
    self->m_pendingHeight = height;
}

// Closing the window counts as the user wanting the wall gone, so it is reported like input,
// unlike a closed layer surface.
void WaylandScreen::toplevelClose(void* data, xdg_toplevel*)
{
    static_cast<WaylandScreen*>(data)->m_shared.events.userActivity();
}

void WaylandScreen::preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
{
    auto* self = static_cast<WaylandScreen*>(data);
    // The protocol sends the scale in 120ths: 180 means 1.5.
    self->m_fractionalScale = scale / 120.0;
    self->m_resize = true;
}

void WaylandScreen::frameDone(void* data, wl_callback*, std::uint32_t)
{
    // A frame is drawn only while no callback is pending, so this is ours.
    static_cast<WaylandScreen*>(data)->m_frameCallback.reset();
}

// Turns the pending size and scale into buffers and view bounds. Three units are involved: surface
// units for the compositor, pixels for the buffers and points for the view. Returns false when a
// buffer could not be made, after reporting the failure.
bool WaylandScreen::allocate()
{
    m_resize = false;
    // A size of 0 leaves it to us: the whole output.
    const int outputScale = m_output.scale();
    // The mode is in pixels, so it is divided down to surface units: 3840 at scale 2 gives 1920.
    // Each dimension falls back on its own.
    int width = m_pendingWidth > 0 ? m_pendingWidth : m_output.modeWidth() / outputScale;
    int height = m_pendingHeight > 0 ? m_pendingHeight : m_output.modeHeight() / outputScale;
    // Neither the configure nor the output gave a usable size, so a fixed one keeps the buffers
    // from being empty.
    if (width <= 0 || height <= 0) {
        width = 1280;
        height = 720;
    }
    // The fractional scale wins once it is known. A width of 1920 at 1.25 then needs 2400 pixels.
    const double scale = m_fractionalScale > 0 ? m_fractionalScale : outputScale;
    const int pixelWidth = WaylandSetup::bufferPixels(width, scale);
    const int pixelHeight = WaylandSetup::bufferPixels(height, scale);
    m_width = width;
    m_height = height;
    // With a viewport the destination size does the scaling, so the buffer scale must stay 1 or
    // the two would multiply. Without one, only the integer scale can be expressed.
    if (m_viewport) {
        wl_surface_set_buffer_scale(m_surface, 1);
        wp_viewport_set_destination(m_viewport, width, height);
    } else {
        wl_surface_set_buffer_scale(m_surface, outputScale);
    }

    // A configure that leaves the pixel size unchanged keeps the existing buffers.
    if (!m_buffers[0] || m_buffers[0]->width() != pixelWidth || m_buffers[0]->height() != pixelHeight) {
        for (auto& b : m_buffers) {
            std::string error;
            // The old buffer is let go before its replacement is created, so the two do not take
            // up memory side by side.
            b.reset();
            b = ShmBuffer::create(m_shared.globals.shm, pixelWidth, pixelHeight, m_shared.text, error);
            if (!b) {
                m_shared.events.failure(error.c_str());
                return false;
            }
        }
    }

    m_pixelsPerPoint = WaylandSetup::pixelsPerPoint(m_shared.options.scale, scale, pixelWidth, pixelHeight);
    // Bounds are in points: 3840 pixels at 2 pixels per point make a view 1920 wide.
    gfx::Rect bounds { 0, 0, pixelWidth / m_pixelsPerPoint, pixelHeight / m_pixelsPerPoint };
    // The view is built on the first pass, when its size is finally known. Later passes only
    // resize it, so the running animation is kept.
    if (!m_view) {
        const Options& o = m_shared.options;
        AnimationEngine::Overrides overrides { o.theme, o.seed };
        m_view = std::make_unique<GlimmerdeckView>(
            bounds, o.preview, m_shared.clock, m_shared.random, m_shared.settings, nullptr, overrides);
        // The frame counter draws over the wall, which repainting only what
        // changed would then blend again and again.
        m_view->engine().setDamageTracking(!o.fps);
        m_view->engine().setDrawThreads(o.threads);
        m_view->startAnimation();
    } else {
        // Laid out again on the next accepted frame.
        m_view->setBounds(bounds);
    }
    return true;
}

void WaylandScreen::damage(const ShmBuffer& buffer)
{
    // The compositor takes only what changed since the frame it shows; each
    // buffer was brought up to date however old its own pixels were.
    const FrameDamage& d = m_view->engine().frameDamage();
    if (d.whole || !m_view->engine().damageTracking()) {
        wl_surface_damage_buffer(m_surface, 0, 0, buffer.width(), buffer.height());
        return;
    }
    const double heightPoints = m_view->bounds().height, scale = m_pixelsPerPoint;
    for (const gfx::Rect& r : d.rects) {
        // Edges are rounded outwards so partly covered pixels are included, then clipped to the
        // buffer. The view's y axis points up and the buffer's down, hence the flip: with a height
        // of 1080 and scale 2, a rect from y 100 to 150 covers rows 1860 to 1960.
        int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * scale)));
        int y0 = std::max(0, static_cast<int>(std::floor((heightPoints - r.maxY()) * scale)));
        int x1 = std::min(buffer.width(), static_cast<int>(std::ceil(r.maxX() * scale)));
        int y1 = std::min(buffer.height(), static_cast<int>(std::ceil((heightPoints - r.minY()) * scale)));
        if (x1 > x0 && y1 > y0)
            wl_surface_damage_buffer(m_surface, x0, y0, x1 - x0, y1 - y0);
    }
}

// Order matters here: sizes are settled before the tick, the tick before drawing, and the attach,
// damage and callback requests before the commit that applies them together.
void WaylandScreen::frame(double now)
{
    if (!ready())
        return;
    if (m_resize && !allocate())
        return;
    // With an interval of 1/30 s and a frame due at 10.000, a call at 10.010 sets the next to
    // 10.033, keeping the rhythm; a call at 11.000 sets it to 11.033.
    const double interval = GlimmerdeckView::animationTimeInterval;
    // After a pause (hidden, or a slow frame) the schedule starts afresh
    // instead of catching up.
    m_nextDue = m_nextDue + interval > now ? m_nextDue + interval : now + interval;

    double start = m_shared.clock.now();
    m_view->animateOneFrame();
    // Nothing changed, so nothing is committed and no callback is requested. The screen stays
    // ready, and `nextDue` alone times the next try.
    if (!m_view->needsDisplay())
        return;
    // A busy buffer may still be read by the compositor, so drawing into it could show a
    // half-finished picture.
    ShmBuffer* buffer = nullptr;
    for (auto& b : m_buffers)
        if (!b->busy())
            buffer = b.get();
    // Both still on screen: the wall advanced, and shows on the next frame.
    if (!buffer)
        return;

    gfx::CairoCanvas& canvas = buffer->canvas();
    canvas.beginFrame(m_view->bounds().height, m_pixelsPerPoint);
    m_view->draw(canvas);
    if (m_shared.options.fps)
        m_fps.draw(canvas, m_view->bounds());
    canvas.endFrame();
    // Pending drawing has to reach the shared memory before the commit hands it to the compositor.
    buffer->image().flush();

    static const wl_callback_listener listener { .done = &WaylandScreen::frameDone };
    wl_surface_attach(m_surface, buffer->attach(), 0, 0);
    damage(*buffer);
    // The callback belongs to the next commit, so it must be requested before it. Holding it makes
    // `ready` false until `frameDone` clears it.
    m_frameCallback.reset(wl_surface_frame(m_surface));
    wl_callback_add_listener(m_frameCallback.get(), &listener, this);
    wl_surface_commit(m_surface);
    // Cleared only once the frame is committed; the early return for lack of a buffer leaves the
    // flag set, so the change is still drawn later.
    m_view->clearNeedsDisplay();
    m_heapTrim.afterFrame(m_view->engine().layoutSeed());
    m_fps.frameDone(start, m_shared.clock.now());
}

} // namespace glimmer
