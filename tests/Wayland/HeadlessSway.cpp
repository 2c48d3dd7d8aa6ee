/*
 * Launches sway with virtual outputs and software rendering, and runs client programs against it.
 * The constructor writes a config, starts the compositor, watches its runtime directory for the
 * Wayland and IPC sockets, and then probes it with swaymsg until it answers. An empty m_display is
 * the sign of failure, whichever step failed. Everything is launched through commandLine, which
 * adds the socket variables only once m_display is set, so the order in the constructor matters.
 */
#include "HeadlessSway.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace glimmer::test {

namespace {

    constexpr uid_t nobody = 65534;

    bool asRoot() { return geteuid() == 0; }

    void handOver(const std::string& path)
    {
        if (asRoot()) [[maybe_unused]]
            int r = chown(path.c_str(), nobody, nobody);
    }

} // namespace

HeadlessSway::HeadlessSway(const std::vector<std::string>& outputSizes)
{
    if (m_dir.path().empty())
        return;
    chmod(m_dir.path().c_str(), 0755);
    // Clients running as nobody write here too, such as grim with its screenshots.
    handOver(m_dir.path());
    m_runtime = m_dir.path() + "/run";
    mkdir(m_runtime.c_str(), 0700);
    handOver(m_runtime);

    std::string config = m_dir.path() + "/sway.conf";
    {
        std::ofstream out(config);
        out << "xwayland disable\n";
        int x = 0;
        for (std::size_t i = 0; i < outputSizes.size(); ++i) {
            out << "output HEADLESS-" << i + 1 << " mode " << outputSizes[i] << " position " << x << " 0\n";
            // Outputs stand side by side from left to right. stoi stops at the "x", so 800x600
            // followed by 640x480 puts HEADLESS-1 at 0 and HEADLESS-2 at 800.
            x += std::stoi(outputSizes[i]);
        }
    }
    chmod(config.c_str(), 0644);

    m_sway = std::make_unique<ChildProcess>(
        commandLine({ "/usr/bin/sway", "-c", config },
            { "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputSizes.size()), "WLR_LIBINPUT_NO_DEVICES=1" }),
        std::vector<std::string> {}, m_dir.path() + "/sway.log");

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string display, ipc;
    while (std::chrono::steady_clock::now() < deadline && (display.empty() || ipc.empty())) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_runtime, ec)) {
            std::string name = entry.path().filename();
            // The lock file sits beside the socket under the same prefix and must not be taken for
            // it.
            if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                display = name;
            if (name.starts_with("sway-ipc."))
                ipc = entry.path();
        }
        // Serves as the pause between polls and as the check for an early exit, which leaves
        // m_display empty.
        if (m_sway->waitFor(0.05))
            return;
    }
    // Both are set before the probe because run() passes them to swaymsg through commandLine.
    m_display = display;
    m_ipcSocket = ipc;
    // Up once it answers with its outputs.
    while (std::chrono::steady_clock::now() < deadline)
        if (run({ "/usr/bin/swaymsg", "-t", "get_outputs" }, 2))
            return;
    // Sockets that appeared but never answered count as a failed start, so ok() turns false.
    m_display.clear();
}

HeadlessSway::~HeadlessSway()
{
    // Null when the constructor returned before the launch.
    if (m_sway) {
        m_sway->signal(SIGTERM);
        m_sway->waitFor(2);
    }
}

std::string HeadlessSway::log() const
{
    std::string text = readFile(m_dir.path() + "/sway.log");
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::vector<std::string> HeadlessSway::commandLine(
    const std::vector<std::string>& argv, const std::vector<std::string>& env) const
{
    std::vector<std::string> line;
    // setpriv and env each replace themselves with the next program, so a signal sent to the child
    // reaches the program itself.
    if (asRoot())
        line = { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };
    line.insert(line.end(),
        { "/usr/bin/env", "-i", "HOME=" + m_dir.path(), "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + m_runtime });
    if (!m_display.empty())
        line.insert(line.end(), { "WAYLAND_DISPLAY=" + m_display, "SWAYSOCK=" + m_ipcSocket });
    // Placed after the defaults, because env lets a later assignment of the same name win.
    line.insert(line.end(), env.begin(), env.end());
    line.insert(line.end(), argv.begin(), argv.end());
    return line;
}

std::string HeadlessSway::install(const std::string& path, const std::string& name) const
{
    std::string copy = m_dir.path() + "/" + name;
    std::error_code ec;
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec);
    chmod(copy.c_str(), 0755);
    return copy;
}

std::unique_ptr<ChildProcess> HeadlessSway::start(
    const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderrPath) const
{
    return std::make_unique<ChildProcess>(commandLine(argv, env), std::vector<std::string> {}, stderrPath);
}

bool HeadlessSway::run(const std::vector<std::string>& argv, double seconds) const
{
    ChildProcess child(commandLine(argv, {}));
    auto status = child.waitFor(seconds);
    // A timeout leaves no status and counts as failure, as does death by a signal.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

testing_support::Pixels HeadlessSway::screenshot(const std::string& output) const
{
    std::string path = m_dir.path() + "/shot-" + output + ".png";
    std::error_code ec;
    // Repeated shots of an output share one file name, so the previous picture is removed first.
    fs::remove(path, ec);
    if (!run({ "/usr/bin/grim", "-o", output, path }))
        return {};
    return testing_support::readPng(path);
}

} // namespace glimmer::test
