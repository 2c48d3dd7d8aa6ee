#include "Installer/AppDelegate.hpp"
#include "Installer/InstallerTexts.hpp"
#include "TestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// X11 last: its macros must not meet the gtkmm headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>

using namespace glimmer::installer;
using namespace glimmer::installer::test;
namespace fs = std::filesystem;

namespace {

// A private X server on a free display, stopped and reaped at the end.
class Xvfb {
public:
    Xvfb()
    {
        // Other X servers on this machine may live in other mount namespaces,
        // where their lock files cannot be seen but their abstract sockets
        // still catch our clients; a display is only taken when neither shows.
        for (int attempt = 0, display = 200 + getpid() % 600; attempt < 8 && m_display.empty(); ++attempt, ++display) {
            if (inUse(display))
                continue;
            start(display);
        }
    }
    ~Xvfb()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return m_display; }

private:
    static bool inUse(int display)
    {
        std::string name = "/tmp/.X11-unix/X" + std::to_string(display);
        std::string table = readFile("/proc/net/unix");
        return fs::exists(name) || fs::exists("/tmp/.X" + std::to_string(display) + "-lock")
            || table.find("@" + name + "\n") != std::string::npos;
    }

    // The server may refuse a client for a moment after it says it is
    // ready; wait (boundedly) until it takes one.
    static bool accepts(const std::string& name)
    {
        for (int i = 0; i < 50; ++i) {
            if (Display* x = XOpenDisplay(name.c_str())) {
                XCloseDisplay(x);
                return true;
            }
            usleep(100000);
        }
        return false;
    }

    void start(int display)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string name = ":" + std::to_string(display);
        // Forked before GTK starts any thread; the server dies with us even
        // when a failing test aborts.
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", "3", "-noreset", "-screen", "0", "800x600x24",
                "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        pollfd p { fds[0], POLLIN, 0 };
        char buffer[32] = {};
        if (pid > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], buffer, sizeof buffer - 1) > 0 && accepts(name)) {
            m_pid = pid;
            m_display = name;
        } else if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(fds[0]);
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// Types keys into a window through the XTest extension, so they take the
// same path as a user's keyboard.
class Keyboard {
public:
    explicit Keyboard(const std::string& display)
        : m_x(XOpenDisplay(display.c_str()))
    {
    }
    ~Keyboard()
    {
        if (m_x)
            XCloseDisplay(m_x);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool ok() const { return m_x; }

    void press(::Window window, std::initializer_list<KeySym> chord)
    {
        XSetInputFocus(m_x, window, RevertToParent, CurrentTime);
        for (KeySym key : chord)
            XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, key), True, CurrentTime);
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
            XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, *it), False, CurrentTime);
        XSync(m_x, False);
    }

private:
    Display* m_x;
};

struct Round {
    std::string startStatus;
    std::string settingsStatus; // after pressing the settings button, when asked to
    bool sawInstalling = false; // "Installing…" with the button disabled
    std::string outcome;
    std::string buttonTitle;
    bool quitByKey = false;
};

// Opens the window, presses Return, waits for the outcome, then quits with
// Ctrl+Q. Every step is bounded by one deadline.
Round runRound(const InstallerPaths& paths, Keyboard& keyboard, bool pressSettings)
{
    Round round;
    auto application = Gtk::Application::create("org.glimmerdeck.InstallerTest", Gio::Application::Flags::NON_UNIQUE);
    AppDelegate delegate(application, SaverInstaller(paths));
    application->signal_activate().connect(sigc::mem_fun(delegate, &AppDelegate::applicationDidFinishLaunching));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int step = 0;
    sigc::connection poll = Glib::signal_timeout().connect(
        [&] {
            if (std::chrono::steady_clock::now() > deadline) {
                application->quit();
                return false;
            }
            Gtk::Window* window = delegate.window();
            if (!window || !window->get_mapped())
                return true;
            ::Window xid = gdk_x11_surface_get_xid(window->get_surface()->gobj());
            Gtk::Button* button = delegate.installButton();
            std::string status = delegate.statusLabel()->get_text();
            switch (step) {
            case 0:
                round.startStatus = status;
                if (pressSettings) {
                    // A button clicks a moment after it is activated.
                    delegate.settingsButton()->activate();
                    step = 10;
                    break;
                }
                keyboard.press(xid, { XK_Return });
                step = 1;
                break;
            case 10:
                if (status != round.startStatus) {
                    round.settingsStatus = status;
                    keyboard.press(xid, { XK_Return });
                    step = 1;
                }
                break;
            case 1:
                if (!button->get_sensitive() && status == texts::installing) {
                    // A second press while the job runs must start nothing.
                    round.sawInstalling = true;
                    keyboard.press(xid, { XK_Return });
                } else if (button->get_sensitive() && status != round.startStatus && status != round.settingsStatus) {
                    round.outcome = status;
                    round.buttonTitle = button->get_label();
                    if (const char* shot = std::getenv("INSTALLER_SCREENSHOT"))
                        (void)std::system(("import -window root '" + std::string(shot) + "'").c_str());
                    keyboard.press(xid, { XK_Control_L, XK_q });
                    step = 2;
                }
                break;
            default:
                break;
            }
            return true;
        },
        50);

    char name[] = "installer_window_tests";
    char* argv[] = { name, nullptr };
    application->run(1, argv);
    // The next round runs on the same main context.
    poll.disconnect();
    round.quitByKey = step == 2 && std::chrono::steady_clock::now() <= deadline;
    return round;
}

} // namespace

TEST(InstallerWindow, ReturnInstallsAndTheStatusLineShowsTheOutcome)
{
    Xvfb server;
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    Keyboard keyboard(server.display());
    ASSERT_TRUE(keyboard.ok()) << "display " << server.display();

    TempDir dir;
    InstallerPaths paths;
    paths.home = dir.path() / "home";
    fs::create_directories(paths.home);
    paths.saver = fs::path(GLIMMER_BINARY);
    auto log = dir.path() / "tools.log";
    // Slow enough that the window is seen while the job runs.
    paths.screensaverCommand = (dir.path() / "xscreensaver-command").string();
    writeFile(paths.screensaverCommand,
        "#!/bin/sh\nsleep 0.4\nprintf '%s\\n' \"xscreensaver-command $*\" >> '" + log.string() + "'\nexit 1\n");
    fs::permissions(paths.screensaverCommand, fs::perms(0755));
    paths.settingsPrograms = { (dir.path() / "missing-settings").string(), (dir.path() / "missing-demo").string() };

    Round first = runRound(paths, keyboard, false);
    EXPECT_EQ(first.startStatus, texts::ready);
    EXPECT_TRUE(first.sawInstalling);
    EXPECT_EQ(first.outcome, texts::installed);
    EXPECT_EQ(first.buttonTitle, texts::installAgain);
    EXPECT_TRUE(first.quitByKey);
    EXPECT_EQ(logLines(log).size(), 2u) << "one install, however often Return was pressed";

    Round second = runRound(paths, keyboard, true);
    EXPECT_EQ(second.startStatus, texts::alreadyInstalled);
    EXPECT_EQ(second.settingsStatus, texts::settingsFailed);
    EXPECT_EQ(second.outcome, texts::installed);
    EXPECT_EQ(second.buttonTitle, texts::installAgain);
    EXPECT_TRUE(second.quitByKey);

    // A settings file the installer will not edit is named, with the reason.
    fs::path settings = paths.home / ".xscreensaver";
    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0);
    Round refused = runRound(paths, keyboard, false);
    EXPECT_EQ(refused.outcome, texts::settingsRefused(settings.string(), "it isn\u2019t a regular file"));
    EXPECT_EQ(refused.buttonTitle, texts::installAgain);

    // A tool that never finishes is stopped at the time limit, and said so.
    fs::remove(settings);
    // Long enough for the real saver's start check on a loaded machine.
    paths.childTimeLimit = std::chrono::milliseconds(3000);
    writeFile(paths.screensaverCommand, "#!/bin/sh\nexec sleep 60\n");
    Round hung = runRound(paths, keyboard, false);
    EXPECT_EQ(hung.outcome, texts::restartTimedOut(paths.childTimeLimit));
    EXPECT_TRUE(hung.quitByKey);
}
