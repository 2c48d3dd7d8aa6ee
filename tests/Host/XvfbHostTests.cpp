/*
 * Runs the built saver as a child process against a private Xvfb and judges it by the pixels in
 * its window, its exit status and its standard error. The fixture holds the server, a temporary
 * home and a second connection through which the tests make windows and read them back. A test
 * starts the saver, polls until the wall shows, then brings about the end by a signal, a key, a
 * close request, a destroyed window or a killed server. The window-naming tests first have the
 * saver write a reference frame with the same seeds and size, and compare the live window with it.
 */
#include "Processes.hpp"
#include "Support/Eventually.hpp"
#include "Support/WallPixels.hpp"

#include "Theme/ThemePalette.hpp"

// Before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <thread>

using namespace glimmer;
using namespace glimmer::test;
using namespace testing_support;

namespace {

// Reading a window that is not viewable yet is an error we wait out.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Returns empty Pixels when the window can't be read, so that a polling caller simply tries again.
// That relies on ignoreXError being installed, as Xlib's default handler would end the test
// process. A window that shrinks between the two requests also makes XGetImage fail and is read
// again on the next poll.
Pixels readWindow(Display* display, Window window)
{
    XWindowAttributes a;
    Pixels out;
    if (!XGetWindowAttributes(display, window, &a))
        return out;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.width = a.width;
    out.height = a.height;
    out.data.resize(static_cast<std::size_t>(a.width) * a.height);
    // XGetPixel hides the image's byte order and padding; the result is packed row by row, with
    // pixel (x, y) at y * width + x.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.data[static_cast<std::size_t>(y) * a.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

// A sanitizer's leak check at exit takes time that is not the saver's own.
#ifdef GLIMMER_SANITIZED
constexpr double exitAllowance = 5; // seconds
#else
// The time granted after a signal. Tests in which the saver must first notice that something went
// away, or handle a close gesture, add a second or two.
constexpr double exitAllowance = 1;
#endif

// The saver's own leak check should stay quiet about the libraries' lifetime
// allocations, so its standard error holds only what it says.
const std::string leakOptions = "LSAN_OPTIONS=suppressions=" GLIMMER_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";

// Given to both the reference snapshot and the live run. Without the same theme and seeds the two
// frames would differ and their agreement would mean nothing.
const std::vector<std::string> seeds { "--theme", "lcars", "--random-seed", "11", "--seed", "7" };

// Each test gets its own server and home. The saver itself is a local of the test body, so it is
// killed and reaped before TearDown closes the connection and before the home and the server go.
class HostOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        // The handler belongs to the whole process, not to this connection, and stays in place
        // after the test.
        XSetErrorHandler(ignoreXError);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    Window makeWindow(int width, int height)
    {
        Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, w);
        // The window id is handed to another client, so the server must have created the window
        // before this returns; without the sync the request could still sit in our buffer.
        XSync(display, False);
        return w;
    }

    // Starts the saver on the fixture's server with its standard error in errPath(). The fresh
    // home as XDG_CONFIG_HOME keeps the configuration of whoever runs the tests out of the result.
    std::unique_ptr<ChildProcess> saver(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        args.insert(args.begin(), GLIMMER_BINARY);
        env.push_back("DISPLAY=" + server.display());
        env.push_back("XDG_CONFIG_HOME=" + home.path());
        env.push_back(leakOptions);
        return std::make_unique<ChildProcess>(args, env, errPath());
    }

    // Runs the saver to its end before reading the PNG, so the file is complete. The checks are
    // EXPECT because gtest's ASSERT macros return without a value and can't be used in a function
    // that returns one.
    Pixels snapshot(int width, int height, bool preview)
    {
        std::string png = home.path() + "/reference.png";
        std::vector<std::string> args { "--snapshot", png, "--size",
            std::to_string(width) + "x" + std::to_string(height), "--at", "0.2" };
        args.insert(args.end(), seeds.begin(), seeds.end());
        if (preview)
            args.push_back("--preview");
        auto run = saver(args, { "DISPLAY=" });
        auto status = run->waitFor(30);
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        return readPng(png);
    }

    std::string errPath() const { return home.path() + "/stderr.txt"; }

    XvfbServer server;
    TempDir home;
    Display* display = nullptr;
    const ThemePalette lcars = ThemePalette::palette(ThemeKind::lcars);
};

// One way of telling the saver which window to draw in. The arguments and the environment are
// functions because the window id is known only once the test has made its window.
struct WindowNaming {
    const char* name;
    bool preview; // the daemon's small windows are small monitors, not previews
    std::function<std::vector<std::string>(Window)> args;
    std::function<std::vector<std::string>(Window)> env;
};

// gtest finds this by argument type and prints the case's name in messages instead of the bytes of
// the struct.
void PrintTo(const WindowNaming& n, std::ostream* os) { *os << n.name; }

// Window is an unsigned long, hence %lx: 4194305 becomes "0x400001". The longest result, 18
// characters and the terminator, fits the buffer.
std::string hex(Window w)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", w);
    return buf;
}

// The first two cases name the window by option, the others through XSCREENSAVER_WINDOW. In the
// second case the variable names a different id, so a saver that preferred it would leave the
// test's window without the wall.
const WindowNaming namings[] = {
    { "windowIdHex", true,
        [](Window w) {
            return std::vector<std::string> { "--window-id", hex(w) };
        },
        [](Window) { return std::vector<std::string> { "XSCREENSAVER_WINDOW=" }; } },
    { "windowIdWinsOverRoot", true,
        [](Window w) {
            return std::vector<std::string> { "-root", "-window-id", std::to_string(w) };
        },
        [](Window) { return std::vector<std::string> { "XSCREENSAVER_WINDOW=0x1" }; } },
    // The way the screen-saver daemon starts a hack.
    { "rootWithHexVariable", false, [](Window) { return std::vector<std::string> { "--root" }; },
        [](Window w) { return std::vector<std::string> { "XSCREENSAVER_WINDOW=" + hex(w) }; } },
    // The way xsecurelock starts a saver.
    { "rootWithDecimalVariable", false, [](Window) { return std::vector<std::string> { "-root" }; },
        [](Window w) { return std::vector<std::string> { "XSCREENSAVER_WINDOW=" + std::to_string(w) }; } },
};

class HostWindowNaming : public HostOnXvfb, public ::testing::WithParamInterface<WindowNaming> { };

TEST_P(HostWindowNaming, DrawsTheWallFollowsAResizeAndEndsCleanlyOnSigterm)
{
    // Settings previews come as a small foreign window with no preview flag.
    const int width = 725, height = 407;
    // Taken before the live run and at exactly the window's size, as the two frames are compared
    // pixel area against pixel area.
    Pixels reference = snapshot(width, height, GetParam().preview);
    ASSERT_GT(backdropShare(reference, lcars), 0.01) << "the reference shows no background to compare";

    Window window = makeWindow(width, height);
    auto args = GetParam().args(window);
    args.insert(args.end(), seeds.begin(), seeds.end());
    auto run = saver(args, GetParam().env(window));

    // Lives outside the lambda so that the failure message can report the value of the last poll.
    double agreement = 0;
    EXPECT_TRUE(eventually([&] {
        return (agreement = backdropAgreement(reference, readWindow(display, window), lcars)) > 0.97;
    })) << "agreement with the reference frame: "
        << agreement << "; " << readFile(errPath());

    // The window grows by 275 columns and 193 rows. The old width goes to showsTheWall so that the
    // check is about the area gained; the part drawn before the resize would otherwise be enough
    // to pass.
    XResizeWindow(display, window, 1000, 600);
    XSync(display, False);
    EXPECT_TRUE(eventually([&] { return showsTheWall(readWindow(display, window), lcars, width); }))
        << "the area the window gained does not show the wall";

    run->signal(SIGTERM);
    auto status = run->waitFor(exitAllowance);
    ASSERT_TRUE(status) << "still running " << exitAllowance << " s after SIGTERM";
    // A saver killed by the default action of SIGTERM would fail WIFEXITED, so this demands that
    // it caught the signal and left by itself.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readFile(errPath());
    // The child is reaped by now; its pid still identifies the segments it created. System V
    // segments outlive their process unless they are marked for removal, so a forgotten one would
    // stay.
    EXPECT_TRUE(eventually([&] { return sharedSegmentsOf(run->pid()) == 0; }, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Host, HostWindowNaming, ::testing::ValuesIn(namings), [](const auto& p) { return std::string(p.param.name); });

TEST_F(HostOnXvfb, AWindowDestroyedUnderItEndsItWithAMessageAndNonZeroStatus)
{
    Window window = makeWindow(1000, 640);
    auto run = saver({ "--window-id", hex(window), "--theme", "lcars" });
    // Waiting for the wall makes sure the window vanishes under a running saver and not during its
    // start, which is the next test's case.
    ASSERT_TRUE(eventually([&] { return showsTheWall(readWindow(display, window), lcars); }));
    XDestroyWindow(display, window);
    XSync(display, False);
    auto status = run->waitFor(1 + exitAllowance);
    ASSERT_TRUE(status) << "still running after its window went away";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0);
    std::string err = readFile(errPath());
    // The first newline must also be the last character, which means exactly one line of output.
    // An empty string fails on the prefix already.
    EXPECT_TRUE(err.starts_with("glimmerdeck: ") && err.find('\n') == err.size() - 1) << err;
    EXPECT_TRUE(eventually([&] { return sharedSegmentsOf(run->pid()) == 0; }, 2));
}

TEST_F(HostOnXvfb, AWindowIdThatNamesNoWindowIsAnError)
{
    auto run = saver({ "--window-id", "0x7ffff0" });
    auto status = run->waitFor(5);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(readFile(errPath()).find("BadWindow"), std::string::npos) << readFile(errPath());
}

TEST_F(HostOnXvfb, ALostConnectionEndsItWithNonZeroStatus)
{
    auto run = saver({ "--root", "--theme", "lcars" }, { "XSCREENSAVER_WINDOW=" });
    ASSERT_TRUE(eventually([&] { return showsTheWall(readWindow(display, DefaultRootWindow(display)), lcars); }));
    // Our own connection has to go before the server does, as Xlib ends a process whose connection
    // breaks. The null pointer keeps TearDown from closing it a second time.
    XCloseDisplay(display);
    display = nullptr;
    server.process().signal(SIGKILL);
    auto status = run->waitFor(2 + exitAllowance);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(readFile(errPath()).find("lost the connection"), std::string::npos) << readFile(errPath());
}

// The window it opens by itself ends on q, Escape or the window manager's
// close, with status 0.
struct CloseGesture {
    const char* name;
    std::function<void(Display*, Window)> send;
};

// Sends a synthetic key press with no modifiers held. The event carries a keycode, so the symbol
// is first translated through this server's keyboard map.
void sendKey(Display* display, Window window, KeySym sym)
{
    XEvent e {};
    e.xkey.type = KeyPress;
    e.xkey.display = display;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(display, sym);
    XSendEvent(display, window, True, KeyPressMask, &e);
}

const CloseGesture gestures[] = {
    { "q", [](Display* d, Window w) { sendKey(d, w, XK_q); } },
    { "Escape", [](Display* d, Window w) { sendKey(d, w, XK_Escape); } },
    { "windowManagerClose",
        [](Display* d, Window w) {
            // The close request a window manager sends: a WM_PROTOCOLS message whose first item is
            // the WM_DELETE_WINDOW atom. With an empty event mask the server delivers it to the
            // client that created the window.
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
            XSendEvent(d, w, False, NoEventMask, &e);
        } },
};

void PrintTo(const CloseGesture& g, std::ostream* os) { *os << g.name; }

class OwnWindow : public HostOnXvfb, public ::testing::WithParamInterface<CloseGesture> { };

// Searches the direct children of the root, which is enough here because no window manager runs on
// this server to wrap windows in frames. Returns the first match, or 0 when there is none yet, so
// it can be polled.
Window findNamed(Display* display, const char* name)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(display, children[i], &title) && title) {
                if (std::string(title) == name)
                    found = children[i];
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

TEST_P(OwnWindow, ClosesWithStatusZero)
{
    auto run = saver({ "--window", "--theme", "lcars" });
    Window window = 0;
    ASSERT_TRUE(eventually([&] { return (window = findNamed(display, "Glimmerdeck")) != 0; }));
    EXPECT_TRUE(eventually([&] { return showsTheWall(readWindow(display, window), lcars); }));
    GetParam().send(display, window);
    // Pushes the event out of Xlib's buffer. Nothing after this line talks to the server, so an
    // unsent event would stay there while waitFor() runs out.
    XSync(display, False);
    auto status = run->waitFor(1 + exitAllowance);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << readFile(errPath());
}

INSTANTIATE_TEST_SUITE_P(
    Host, OwnWindow, ::testing::ValuesIn(gestures), [](const auto& p) { return std::string(p.param.name); });

// Stands outside the fixture because its server needs other arguments. The declaration order
// matters instead: the child goes first, then the connection, then the home, and the server last,
// also when an assertion returns early.
TEST(HostWithoutSharedMemory, FallsBackToXPutImage)
{
    XvfbServer server("800x600x24", { "-extension", "MIT-SHM" });
    ASSERT_TRUE(server.ok());
    TempDir home;
    std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(server.display().c_str()), XCloseDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);
    int opcode, event, error;
    // Proves that the extension is really off; otherwise the test could pass through shared memory
    // and say nothing about the fallback.
    ASSERT_FALSE(XQueryExtension(display, "MIT-SHM", &opcode, &event, &error));
    ChildProcess run({ GLIMMER_BINARY, "--root", "--theme", "lcars" },
        { "DISPLAY=" + server.display(), "XDG_CONFIG_HOME=" + home.path(), "XSCREENSAVER_WINDOW=", leakOptions });
    const ThemePalette lcars = ThemePalette::palette(ThemeKind::lcars);
    EXPECT_TRUE(eventually([&] { return showsTheWall(readWindow(display, DefaultRootWindow(display)), lcars); }));
    run.signal(SIGINT);
    auto status = run.waitFor(exitAllowance);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

} // namespace
