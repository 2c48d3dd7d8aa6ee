#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace glimmer::test {

// A child process the test owns: killed and reaped when it goes out of
// scope, so no test leaves one running.
class ChildProcess {
public:
    // `env` entries are "NAME=value" added to (or replacing in) ours; a
    // "NAME=" entry removes the variable. Stderr goes to `stderrPath` when set.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& stderrPath = {}, int keepFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    void signal(int sig);
    // The wait status once it has exited within `seconds`, else nothing.
    std::optional<int> waitFor(double seconds);
    bool exited() const { return m_status.has_value(); }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// An Xvfb on a display number it chose itself (-displayfd).
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x800x24", const std::vector<std::string>& extra = {});
    const std::string& display() const { return m_display; }
    ChildProcess& process() { return *m_process; }
    bool ok() const { return !m_display.empty(); }

private:
    std::unique_ptr<ChildProcess> m_process;
    std::string m_display;
};

// A fresh directory under /tmp, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Shared-memory segments created by `pid` that still exist.
int sharedSegmentsOf(pid_t pid);

std::string readFile(const std::string& path);

} // namespace glimmer::test
