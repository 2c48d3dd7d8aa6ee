#pragma once

#include "App/FileSettingsStore.hpp"
#include "App/FpsOverlay.hpp"
#include "App/HeapTrim.hpp"
#include "App/HostRun.hpp"
#include "App/Options.hpp"
#include "Common/RandomSource.hpp"
#include "Gfx/Cairo/CairoCanvas.hpp"
#include "Gfx/Cairo/ImageSurface.hpp"
#include "Gfx/Cairo/TextRenderer.hpp"
#include "Host/HostSetup.hpp"
#include "Host/ShmImage.hpp"
#include "Host/X11Run.hpp"
#include "Host/XOwners.hpp"
#include "View/Clock.hpp"
#include "View/GlimmerdeckView.hpp"

#include <X11/Xlib.h>
#include <iosfwd>
#include <memory>
#include <string>

namespace glimmer {

// Plays the screen-saver framework on X11: one view on one window, driven by
// one loop that sleeps until either the X connection, a signal or the next
// 1/30 s tick wakes it, and presents each frame from shared memory.
class X11Host {
public:
    X11Host(const Options& options, std::ostream& err);
    ~X11Host();
    X11Host(const X11Host&) = delete;
    X11Host& operator=(const X11Host&) = delete;

    // The process exit status: 0 after a signal or the user closing our own
    // window, 1 after any failure, which has been reported as one line.
    int run();

private:
    bool open();
    bool openTarget(const HostSetup::Target& target);
    bool makeOwnWindow();
    bool resize(int width, int height);
    void handleEvent(const XEvent& event);
    void frame();
    // Sends what the frame changed, or all of it when the window needs it.
    void present();
    // Draws into the shared image from now on; false, reported, on failure.
    bool moveIntoSegment();

    Options m_options;
    HostRun m_run;

    // Each member is destroyed before those declared above it, so whatever
    // draws into or sends over something goes first, and the connection
    // last.
    DisplayPtr m_display;
    Window m_window = 0;
    bool m_ownWindow = false;
    Visual* m_visual = nullptr;
    int m_depth = 0;
    GcPtr m_gc;
    Atom m_wmDelete = 0;
    int m_shmCompletion = -1; // event type, -1 without MIT-SHM

    int m_width = 0; // pixels
    int m_height = 0;
    int m_pendingWidth = 0;
    int m_pendingHeight = 0;
    std::optional<double> m_dpi;
    double m_scale = 1; // pixels per point
    bool m_putPending = false;
    bool m_putWhole = true; // the window does not show the image yet
    bool m_shown = false; // a frame of this image has been sent

    std::unique_ptr<ShmImage> m_image;
    std::unique_ptr<gfx::ImageSurface> m_surface;
    gfx::TextRenderer m_text;
    std::unique_ptr<gfx::CairoCanvas> m_canvas;

    SteadyClock m_clock;
    RandomSource m_random;
    FileSettingsStore m_settings;
    std::unique_ptr<GlimmerdeckView> m_view;
    FpsOverlay m_fps;
    HeapTrim m_heapTrim;
};

} // namespace glimmer
