/*
 * Runs the saver binary as a child process against a Wayland server living inside the test, and
 * judges it by exit status and stderr. The server's constructor creates the display, socket and
 * chosen globals, then starts a thread that runs the event loop until the destructor stops it. The
 * parameterised test builds one server per table row and hands its socket name to the child
 * through env(). The last test has no server at all and points the child at an empty runtime
 * directory.
 */
#include "Processes.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <wayland-server.h>
#include <xdg-shell-client.h>

using namespace glimmer::test;

namespace {

// A compositor that offers only the globals a case names, with objects that
// do nothing: enough for the saver to look around and give up.
class BareCompositor {
public:
    BareCompositor(bool surfaces, bool xdgShell)
    {
        m_display = wl_display_create();
        chmod(m_runtime.path().c_str(), 0700);
        // libwayland reads this variable from the test's own environment when it picks a socket
        // path, so it must be set before the socket is added.
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_socket = wl_display_add_socket_auto(m_display);
        if (surfaces) {
            // The interface travels as the global's user data, so one bind function can serve both
            // globals. The const_cast only gets it through the void pointer; bindInert casts it
            // back to const.
            wl_global_create(m_display, &wl_compositor_interface, 4,
                const_cast<wl_interface*>(&wl_compositor_interface), &bindInert);
            wl_display_init_shm(m_display);
        }
        if (xdgShell)
            wl_global_create(
                m_display, &xdg_wm_base_interface, 1, const_cast<wl_interface*>(&xdg_wm_base_interface), &bindInert);
        // Started last, so a client finds all the globals in place. From here until the join only
        // this thread touches the display, which libwayland does not lock.
        m_thread = std::thread([this] {
            while (!m_stop) {
                // The 20 ms timeout lets the loop notice m_stop with no client activity; with an
                // endless wait the destructor's join could hang.
                wl_event_loop_dispatch(wl_display_get_event_loop(m_display), 20);
                wl_display_flush_clients(m_display);
            }
        });
    }
    ~BareCompositor()
    {
        m_stop = true;
        // The display may be torn down only after the loop has left it, and its clients go before
        // it.
        m_thread.join();
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
    }

    std::vector<std::string> env() const
    {
        return { "XDG_RUNTIME_DIR=" + m_runtime.path(), std::string("WAYLAND_DISPLAY=") + (m_socket ? m_socket : ""),
            "XDG_CONFIG_HOME=" + m_runtime.path(), "DISPLAY=" };
    }

private:
    // Every request is ignored but destroy, which the saver may send on its
    // way out.
    static int ignore(const void*, void* target, uint32_t, const wl_message* message, wl_argument*)
    {
        // Matching the request's name rather than its opcode works for either interface.
        if (std::string_view(message->name) == "destroy")
            wl_resource_destroy(static_cast<wl_resource*>(target));
        return 0;
    }

    static void bindInert(wl_client* client, void* interface, uint32_t version, uint32_t id)
    {
        wl_resource* resource
            = wl_resource_create(client, static_cast<const wl_interface*>(interface), static_cast<int>(version), id);
        // A dispatcher receives every request of the resource, so no table of handlers per
        // interface is needed.
        wl_resource_set_dispatcher(resource, &ignore, nullptr, nullptr, nullptr);
    }

    TempDir m_runtime;
    wl_display* m_display = nullptr;
    const char* m_socket = nullptr;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

struct Shortfall {
    const char* name;
    bool surfaces;
    bool xdgShell;
    std::vector<std::string> args;
    const char* message; // part of the one line it prints
};

void PrintTo(const Shortfall& s, std::ostream* os) { *os << s.name; }

// Each row offers the globals the previous one lacked, so the saver gets one step further before
// it gives up.
const Shortfall shortfalls[] = {
    { "nothing", false, false, { "--wayland" }, "no shared-memory surfaces" },
    { "noShell", true, false, { "--wayland" }, "no way to show the wall" },
    { "noIdleProtocol", true, true, { "--wayland-idle", "60" }, "reports no idle time" },
};

class SaverOnABareCompositor : public ::testing::TestWithParam<Shortfall> { };

TEST_P(SaverOnABareCompositor, SaysWhatIsMissingInOneLineAndExitsWithOne)
{
    const Shortfall& s = GetParam();
    BareCompositor compositor(s.surfaces, s.xdgShell);
    TempDir out;
    std::vector<std::string> args { GLIMMER_BINARY };
    args.insert(args.end(), s.args.begin(), s.args.end());
    ChildProcess run(args, compositor.env(), out.path() + "/stderr.txt");
    auto status = run.waitFor(10);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    std::string err = readFile(out.path() + "/stderr.txt");
    // The first newline must also be the last character: "glimmerdeck: x\n" has 15 characters and
    // its newline at index 14. A second line would put the first newline earlier.
    EXPECT_TRUE(err.starts_with("glimmerdeck: ") && err.find('\n') == err.size() - 1) << err;
    EXPECT_NE(err.find(s.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Wayland, SaverOnABareCompositor, ::testing::ValuesIn(shortfalls),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SaverWithoutACompositor, SaysItCannotConnect)
{
    TempDir runtime;
    TempDir out;
    ChildProcess run({ GLIMMER_BINARY, "--wayland" },
        { "XDG_RUNTIME_DIR=" + runtime.path(), "WAYLAND_DISPLAY=wayland-9", "XDG_CONFIG_HOME=" + out.path() },
        out.path() + "/stderr.txt");
    auto status = run.waitFor(10);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_EQ(readFile(out.path() + "/stderr.txt"),
        "glimmerdeck: cannot connect to the Wayland display 'wayland-9'; use --snapshot FILE.png to render without a "
        "display\n");
}

} // namespace
