#pragma once

#include "Processes.hpp"
#include "Support/WallPixels.hpp"

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimmer::test {

// A headless sway with its own runtime directory and virtual outputs
// HEADLESS-1, HEADLESS-2... of the given sizes. Sway refuses to run as root,
// so under root it and every client started here run as nobody, from copies
// in a directory nobody can reach.
class HeadlessSway {
public:
    explicit HeadlessSway(const std::vector<std::string>& outputSizes);
    ~HeadlessSway();

    bool ok() const { return !m_display.empty(); }
    // The end of sway's log, for failure messages.
    std::string log() const;
    const std::string& dir() const { return m_dir.path(); }

    // Copies `path` into the directory, readable and runnable by the
    // compositor's user, and returns the copy's path.
    std::string install(const std::string& path, const std::string& name) const;
    // Starts a client of the compositor; stderr goes to `stderrPath` when set.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& stderrPath = {}) const;
    // Runs a client to the end: true when it exited with status 0 in time.
    bool run(const std::vector<std::string>& argv, double seconds = 10) const;
    // Kills the compositor outright, as a crash would.
    void crash() { m_sway->signal(SIGKILL); }
    // One output's picture, empty when it cannot be taken.
    testing_support::Pixels screenshot(const std::string& output) const;

private:
    std::vector<std::string> commandLine(
        const std::vector<std::string>& argv, const std::vector<std::string>& env) const;

    TempDir m_dir;
    std::string m_runtime;
    std::string m_display;
    std::string m_ipcSocket;
    std::unique_ptr<ChildProcess> m_sway;
};

} // namespace glimmer::test
