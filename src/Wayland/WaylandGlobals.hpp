#pragma once

struct wl_compositor;
struct wl_shm;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;

namespace glimmer {

// The compositor's singletons this host binds, each absent when not offered.
struct WaylandGlobals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* xdgShell = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale = nullptr;
    ext_idle_notifier_v1* idleNotifier = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
};

// What the host's parts tell the host. Called from within event dispatch,
// so none of them destroys the object that calls.
class WaylandEvents {
public:
    virtual ~WaylandEvents() = default;
    // A key, a button or pointer travel on the wall, or a closed window.
    virtual void userActivity() = 0;
    // The idle protocol's word: the seat has been idle long enough, or no
    // longer is.
    virtual void idleBegan() = 0;
    virtual void idleEnded() = 0;
    // An output has sent its whole description, first or changed.
    virtual void outputDescribed() = 0;
    // A part of the host hit something it cannot go on from.
    virtual void failure(const char* message) = 0;
};

} // namespace glimmer
