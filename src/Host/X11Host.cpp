/*
 * Runs one wall in one X11 window. `open` connects, settles on a window and builds the view and
 * its image; `run` then drains X events, calls `frame` when a tick is due and sleeps in between.
 * Event handling neither draws nor resizes: it leaves sizes and flags that a later frame acts on.
 * A frame advances the view, draws into m_image and has `present` send all of it or the damaged
 * parts, while m_putPending holds back drawing as long as the server may be reading shared memory.
 * Failures go to m_run, and the loop continues while that reports running.
 */
#include "Host/X11Host.hpp"

#include "Host/XErrors.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <poll.h>
#include <unistd.h>

namespace glimmer {

namespace {

    constexpr int ownWindowWidth = 1280; // pixels
    constexpr int ownWindowHeight = 720;
    // 2 MiB. A larger share would finish priming in fewer frames but give the server more to copy
    // in one go.
    constexpr std::size_t primeBytesPerFrame = std::size_t { 2 } << 20;

    std::string hexId(unsigned long id)
    {
        // Room for "0x", the 16 digits of a 64-bit id and the terminator, 19 bytes in all.
        char buf[24];
        std::snprintf(buf, sizeof buf, "0x%lx", id);
        return buf;
    }

} // namespace

X11Host::X11Host(const Options& options, std::ostream& err)
    : m_options(options)
    , m_run(err)
    , m_random(options.randomSeed ? RandomSource(*options.randomSeed) : RandomSource())
    , m_settings(FileSettingsStore::defaultLocation())
{
    m_settings.writeInBackground(true);
}

// `open` may have failed before there was a view, a window or even a connection, so each step
// checks that its object exists.
X11Host::~X11Host()
{
    if (m_view)
        m_view->stopAnimation();
    // Our own window goes before the connection does; a window of someone
    // else's stays theirs.
    if (m_ownWindow && m_window)
        XDestroyWindow(m_display.get(), m_window);
}

bool X11Host::open()
{
    if (!m_run.watchSignals())
        return false;

    std::string error;
    auto target = HostSetup::chooseTarget(m_options, std::getenv("XSCREENSAVER_WINDOW"), error);
    if (!target)
        return m_run.fail(error);

    // XOpenDisplay reads the same variable; looking first allows a message that tells an unset
    // display from one that cannot be reached.
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return m_run.fail("DISPLAY is not set; use --snapshot FILE.png to render without a display");
    m_display.reset(XOpenDisplay(nullptr));
    if (!m_display)
        return m_run.fail(std::string("cannot open display '") + name + "'");
    // Xlib's default handler exits the process on a protocol error, so this comes before requests
    // that may name a window that is already gone.
    XErrors::install();
    XErrors::clear();

    int major = 0, minor = 0;
    Bool pixmaps = False;
    // The server assigns extension event numbers at run time, so the completion type is worked out
    // from the base. It also serves as the sign that shared memory may be tried at all.
    if (XShmQueryVersion(m_display.get(), &major, &minor, &pixmaps))
        m_shmCompletion = XShmGetEventBase(m_display.get()) + ShmCompletion;
    if (const char* resources = XResourceManagerString(m_display.get()))
        m_dpi = HostSetup::xftDpi(resources);

    if (!openTarget(*target))
        return false;

    // A GC fits drawables of the same screen and depth as the one it was made on, so the window
    // has to be known by now.
    m_gc = GcPtr(XCreateGC(m_display.get(), m_window, 0, nullptr), XGcFree { m_display.get() });
    m_scale = HostSetup::chooseScale(m_options.scale, m_dpi, m_width, m_height);
    bool preview = HostSetup::isPreview(m_options, *target, m_width, m_height);
    // The view works in points: 3840x2160 pixels at scale 2 make a frame of 1920x1080. The preview
    // test above uses pixels.
    gfx::Rect frame { 0, 0, m_width / m_scale, m_height / m_scale };
    AnimationEngine::Overrides overrides { m_options.theme, m_options.seed };
    m_view = std::make_unique<GlimmerdeckView>(frame, preview, m_clock, m_random, m_settings, nullptr, overrides);
    // The frame counter draws over the wall, which repainting only what
    // changed would then blend again and again.
    m_view->engine().setDamageTracking(!m_options.fps);
    m_view->engine().setDrawThreads(m_options.threads);
    int width = m_width;
    int height = m_height;
    m_width = m_height = 0;
    // Builds the first image, surface and canvas. It also sets the view's bounds, so it cannot run
    // before the view exists.
    if (!resize(width, height))
        return false;
    // Protocol errors arrive some time after the request that caused them. The round trip brings
    // in those of the whole setup before the check.
    XSync(m_display.get(), False);
    if (XErrors::failed())
        return m_run.fail(XErrors::message());
    m_view->startAnimation();
    return true;
}

// Leaves the window, visual, depth and size set for the rest of `open`. For an existing window
// they are read from the server, since the image must match its visual and depth.
bool X11Host::openTarget(const HostSetup::Target& target)
{
    if (target.kind == HostSetup::TargetKind::ownWindow)
        return makeOwnWindow();

    m_window = target.kind == HostSetup::TargetKind::rootWindow ? DefaultRootWindow(m_display.get())
                                                                : static_cast<Window>(target.windowId);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display.get(), m_window, &attributes)) {
        XSync(m_display.get(), False);
        return m_run.fail("cannot use window " + hexId(m_window) + ": "
            + (XErrors::failed() ? XErrors::message() : std::string("no such window")));
    }
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    m_width = attributes.width;
    m_height = attributes.height;
    // Only structure events: the window belongs to someone else, and its
    // input stays theirs.
    XSelectInput(m_display.get(), m_window, StructureNotifyMask | ExposureMask);
    return true;
}

bool X11Host::makeOwnWindow()
{
    int screen = DefaultScreen(m_display.get());
    m_visual = DefaultVisual(m_display.get(), screen);
    m_depth = DefaultDepth(m_display.get(), screen);
    m_width = ownWindowWidth;
    m_height = ownWindowHeight;
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel(m_display.get(), screen);
    attributes.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
    m_window = XCreateWindow(m_display.get(), RootWindow(m_display.get(), screen), 0, 0, ownWindowWidth,
        ownWindowHeight, 0, m_depth, InputOutput, m_visual, CWBackPixel | CWEventMask, &attributes);
    m_ownWindow = true;
    XStoreName(m_display.get(), m_window, "Glimmerdeck");
    XClassHint hint { const_cast<char*>("glimmerdeck"), const_cast<char*>("Glimmerdeck") };
    XSetClassHint(m_display.get(), m_window, &hint);
    // With this protocol set, a window manager asks for the close with a ClientMessage, which
    // handleEvent turns into a normal quit. Without it, the usual answer to a close is to cut the
    // connection.
    m_wmDelete = XInternAtom(m_display.get(), "WM_DELETE_WINDOW", False);
    XSetWMProtocols(m_display.get(), m_window, &m_wmDelete, 1);
    XMapWindow(m_display.get(), m_window);
    return true;
}

bool X11Host::resize(int width, int height)
{
    if (width == m_width && height == m_height && m_image)
        return true;
    // Users go before what they use: the canvas draws on the surface, and the surface writes into
    // the image's memory.
    m_canvas.reset();
    m_surface.reset();
    m_image.reset();
    // A completion still on its way carries the old segment's id and will be ignored, so a flag
    // left set here would block drawing for good.
    m_putPending = false;
    m_putWhole = true;
    // Puts off sharing for the new image until its first frame has been sent.
    m_shown = false;
    m_width = width;
    m_height = height;

    std::string error;
    // Without a completion event there would be no telling when the server has finished reading,
    // so sharing is then not allowed.
    m_image = ShmImage::create(m_display.get(), m_visual, m_depth, width, height, m_shmCompletion >= 0, error);
    if (!m_image)
        return m_run.fail(error);
    m_surface = std::make_unique<gfx::ImageSurface>(m_image->data(), width, height, m_image->stride(), m_depth == 24);
    if (!m_surface->ok())
        return m_run.fail("cannot draw into a " + std::to_string(width) + "x" + std::to_string(height) + " image");
    m_canvas = std::make_unique<gfx::CairoCanvas>(m_surface->surface(), m_text);

    // The scale can change with the size. With neither option nor DPI, going from 2560x1440 to
    // 3840x2160 moves it from 1 to 2, and the bounds shrink from 2560x1440 points to 1920x1080.
    m_scale = HostSetup::chooseScale(m_options.scale, m_dpi, width, height);
    // The view notices the new bounds on its next accepted frame and lays
    // the wall out again.
    m_view->setBounds({ 0, 0, width / m_scale, height / m_scale });
    return true;
}

bool X11Host::moveIntoSegment()
{
    // Drawing that Cairo still holds back must reach the old pixels before they are copied.
    m_surface->flush();
    m_image->moveIntoSegment();
    auto surface = std::make_unique<gfx::ImageSurface>(
        m_image->data(), m_image->width(), m_image->height(), m_image->stride(), m_depth == 24);
    if (!surface->ok())
        return m_run.fail("cannot draw into the shared image");
    // The pixels came along, so the canvas keeps what it knows of them.
    m_canvas->retarget(surface->surface());
    // The old surface goes after the canvas has left it and before the pixels it writes to are
    // released.
    m_surface = std::move(surface);
    m_image->dropOwnPixels();
    return true;
}

void X11Host::handleEvent(const XEvent& event)
{
    // Not a case of the switch, because the number is known only at run time. At -1 it matches no
    // event.
    if (event.type == m_shmCompletion) {
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
        // A late completion from an image that `resize` has replaced must not release the current
        // one.
        if (m_image && done.shmseg == m_image->segment())
            m_putPending = false;
        return;
    }
    switch (event.type) {
    case Expose:
        // The server lost what the window showed; only the whole image
        // brings it back.
        if (event.xexpose.window == m_window)
            m_putWhole = true;
        break;
    case ConfigureNotify:
        // Just the latest size is kept, so a burst of events while the user drags an edge costs
        // one new image at the next frame.
        if (event.xconfigure.window == m_window) {
            m_pendingWidth = event.xconfigure.width;
            m_pendingHeight = event.xconfigure.height;
        }
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == m_window) {
            if (m_ownWindow) {
                // The id is dead now; clearing it keeps the destructor from destroying the window
                // a second time.
                m_window = 0;
                m_run.quit(0);
            } else {
                m_run.fail("the window " + hexId(m_window) + " was destroyed");
            }
        }
        break;
    case KeyPress:
        if (m_ownWindow) {
            // Index 0 ignores Shift, so the q key quits in either case.
            KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
            if (key == XK_q || key == XK_Q || key == XK_Escape)
                m_run.quit(0);
        }
        break;
    case ClientMessage:
        if (m_ownWindow && static_cast<Atom>(event.xclient.data.l[0]) == m_wmDelete)
            m_run.quit(0);
        break;
    default:
        break;
    }
}

void X11Host::frame()
{
    double start = m_clock.now();
    // Zero means no size is waiting. Moving a window also sends ConfigureNotify; `resize` then
    // finds the size unchanged and keeps the image.
    if (m_pendingWidth > 0 && !resize(m_pendingWidth, m_pendingHeight))
        return;
    m_pendingWidth = m_pendingHeight = 0;

    // Runs on ticks that skip drawing too. needsDisplay is cleared only after a drawn frame, so a
    // skipped one is made up later.
    m_view->animateOneFrame();
    // While the server still reads the last frame out of shared memory,
    // drawing over it would tear; this tick only advances the wall.
    if (!m_view->needsDisplay() || m_putPending)
        return;
    // Switched before beginFrame, so that one frame is not split between the old memory and the
    // new.
    if (!m_image->usesShm() && m_image->segmentReady() && !moveIntoSegment())
        return;
    m_canvas->beginFrame(m_view->bounds().height, m_scale);
    m_view->draw(*m_canvas);
    if (m_options.fps)
        m_fps.draw(*m_canvas, m_view->bounds());
    m_canvas->endFrame();
    // The server or XPutImage reads the memory directly, so Cairo has to be done writing before
    // the put.
    m_surface->flush();
    present();
    // After each frame from the second on (the first is on screen by then),
    // the server reads a share of the shared image, until all of it can go
    // that way: 16 frames at 4K.
    if (m_shown && !m_image->usesShm() && m_image->startSharing())
        m_image->primeServer(m_window, primeBytesPerFrame);
    m_shown = true;
    XFlush(m_display.get());
    m_view->clearNeedsDisplay();
    m_heapTrim.afterFrame(m_view->engine().layoutSeed());
    m_fps.frameDone(start, m_clock.now());
}

void X11Host::present()
{
    const FrameDamage& damage = m_view->engine().frameDamage();
    if (m_putWhole || damage.whole || !m_view->engine().damageTracking()) {
        m_image->put(m_window, m_gc.get());
        m_putWhole = false;
        m_putPending = m_image->usesShm();
        return;
    }
    // Only the panels that changed go to the server; the completion event
    // comes with the last of them.
    const double heightPoints = m_view->bounds().height;
    // Rectangles are in points from the bottom-left, puts in pixels from the top-left, so y is
    // flipped. Edges round outwards to cover pixels touched in part: at scale 1.5 and 720 points
    // high, x 10 to 21 and y 100 to 201 become x 15 to 32 and y 778 to 930.
    for (std::size_t i = 0; i < damage.rects.size(); ++i) {
        const gfx::Rect& r = damage.rects[i];
        int x0 = std::max(0, static_cast<int>(std::floor(r.minX() * m_scale)));
        int y0 = std::max(0, static_cast<int>(std::floor((heightPoints - r.maxY()) * m_scale)));
        int x1 = std::min(m_width, static_cast<int>(std::ceil(r.maxX() * m_scale)));
        int y1 = std::min(m_height, static_cast<int>(std::ceil((heightPoints - r.minY()) * m_scale)));
        if (x1 > x0 && y1 > y0)
            m_image->put(m_window, m_gc.get(), x0, y0, x1 - x0, y1 - y0, i + 1 == damage.rects.size());
    }
    m_putPending = m_image->usesShm() && !damage.rects.empty();
}

int X11Host::run()
{
    if (!open())
        return m_run.exitStatus();

    const double interval = GlimmerdeckView::animationTimeInterval;
    double next = m_clock.now();
    pollfd fds[2] = { { ConnectionNumber(m_display.get()), POLLIN, 0 }, { m_run.signalFd(), POLLIN, 0 } };
    while (m_run.running()) {
        // Xlib may already have read events into its own queue, where ppoll cannot see them, so
        // the queue is emptied before sleeping.
        while (m_run.running() && XPending(m_display.get())) {
            XEvent event;
            XNextEvent(m_display.get(), &event);
            handleEvent(event);
        }
        if (m_run.running() && XErrors::failed())
            m_run.fail(XErrors::message());
        if (!m_run.running())
            break;

        double now = m_clock.now();
        if (now >= next) {
            frame();
            // A late frame moves the schedule on instead of queueing the
            // ticks it missed.
            next += interval;
            // Read again because drawing took time. With ticks 1/30 s apart, a frame due at 10.000
            // that ends at 10.020 leaves the next at 10.033; one that ends at 10.050 moves it to
            // 10.083.
            now = m_clock.now();
            if (next <= now)
                next = now + interval;
            // Back to the queue rather than to sleep, as calls made while drawing may have read
            // events in.
            continue;
        }

        double wait = next - now;
        // The nanoseconds must stay below one second, hence fmod. The wait is above zero, since a
        // tick already due was handled above.
        timespec timeout { static_cast<time_t>(wait), static_cast<long>(std::fmod(wait, 1.0) * 1e9) };
        int ready = ppoll(fds, 2, &timeout, nullptr);
        // An interrupted wait is no failure: the next pass works out what is left of it.
        if (ready < 0 && errno != EINTR)
            return m_run.fail("waiting for the next frame failed"), m_run.exitStatus();
        // The X connection needs no test here, because the next pass asks XPending whatever woke
        // the loop.
        if (ready > 0 && (fds[1].revents & POLLIN))
            m_run.takeSignal();
    }
    return m_run.exitStatus();
}

int runWindow(const Options& options, std::ostream& err)
{
    X11Host host(options, err);
    return host.run();
}

} // namespace glimmer
