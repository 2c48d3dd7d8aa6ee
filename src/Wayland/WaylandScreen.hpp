#pragma once

#include "App/FpsOverlay.hpp"
#include "App/HeapTrim.hpp"
#include "App/Options.hpp"
#include "View/GlimmerdeckView.hpp"
#include "Wayland/ShmBuffer.hpp"
#include "Wayland/WaylandGlobals.hpp"
#include "Wayland/WaylandOwners.hpp"
#include "Wayland/WaylandSetup.hpp"

#include <array>
#include <cstdint>
#include <memory>

struct wl_array;
struct wl_callback;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;

namespace gfx {
class TextRenderer;
}

namespace glimmer {

class RandomSource;
class SettingsStore;
class WaylandOutput;

// The wall on one output: a surface above everything else there, its own
// view and engine, and two shared-memory buffers it draws into in turn.
// Frames follow the compositor's frame callbacks, at most one per 1/30 s,
// so a surface the compositor does not show is neither ticked nor drawn.
class WaylandScreen {
public:
    // What every screen of one host shares.
    struct Shared {
        const WaylandGlobals& globals;
        WaylandSetup::Shell shell;
        const Options& options;
        Clock& clock;
        RandomSource& random;
        SettingsStore& settings;
        gfx::TextRenderer& text;
        WaylandEvents& events;
    };

    WaylandScreen(const Shared& shared, WaylandOutput& output);
    ~WaylandScreen();
    WaylandScreen(const WaylandScreen&) = delete;
    WaylandScreen& operator=(const WaylandScreen&) = delete;

    WaylandOutput& output() const { return m_output; }
    // The compositor took the surface away (its output went, say).
    bool closed() const { return m_closed; }
    // Configured, and the compositor has shown the last frame.
    bool ready() const { return m_configured && !m_frameCallback && !m_closed; }
    // When the next frame is due, on the shared clock.
    double nextDue() const { return m_nextDue; }
    // One frame: tick the wall and draw it, when `ready()`.
    void frame(double now);
    // The output's scale or mode changed.
    void outputChanged() { m_resize = true; }

private:
    void makeLayerSurface();
    void makeToplevel();
    bool allocate();
    // Tells the compositor which parts of `buffer` this frame changed.
    void damage(const ShmBuffer& buffer);

    static void layerConfigure(
        void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    static void layerClosed(void* data, zwlr_layer_surface_v1*);
    static void xdgConfigure(void* data, xdg_surface*, std::uint32_t serial);
    static void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*);
    static void toplevelClose(void* data, xdg_toplevel*);
    static void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale);
    static void frameDone(void* data, wl_callback*, std::uint32_t);

    const Shared& m_shared;
    WaylandOutput& m_output;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    xdg_surface* m_xdgSurface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    wp_viewport* m_viewport = nullptr;
    wp_fractional_scale_v1* m_fractional = nullptr;
    CallbackPtr m_frameCallback;

    bool m_configured = false;
    bool m_closed = false;
    bool m_resize = true;
    int m_width = 0; // surface units, 0 until the compositor says
    int m_height = 0;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
    double m_fractionalScale = 0; // 0 without the fractional-scale protocol
    double m_pixelsPerPoint = 1;
    double m_nextDue = 0;

    std::array<std::unique_ptr<ShmBuffer>, 2> m_buffers;
    std::unique_ptr<GlimmerdeckView> m_view;
    HeapTrim m_heapTrim;
    FpsOverlay m_fps;
};

} // namespace glimmer
