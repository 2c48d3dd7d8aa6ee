/*
 * Starts and stops child processes for tests, among them a private X server, and offers helpers
 * for temporary directories, shared memory counts and file contents. A child's wait status is
 * collected once and kept, and later calls rely on it to tell whether the pid is still theirs. The
 * destructors kill a child still running and remove the directory.
 */
#include "Processes.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace glimmer::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
    const std::string& stderrPath, int keepFd)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const auto& entry : env) {
        // The name keeps its equals sign, so "A=" does not match "AB=1". An entry with nothing
        // after the sign just removes the variable. Entries must contain an equals sign.
        auto name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
        if (entry.size() > name.size())
            environment.push_back(entry);
    }
    // These arrays point into the strings of argv and environment, so neither may change before
    // execve. They are built before the fork to keep allocation out of the child.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    m_pid = fork();
    if (m_pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        int err = stderrPath.empty() ? null : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        // Closes inherited descriptors other than the one to keep, so the child does not hold
        // pipes or sockets of the test open.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        // A blocked-signal mask survives execve, so it is cleared for signals to reach the new
        // program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    // After a wait has collected the child, its pid may belong to another process, so nothing is
    // sent then. The wait after the kill prevents a zombie.
    if (m_pid > 0 && !m_status) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

void ChildProcess::signal(int sig)
{
    if (m_pid > 0 && !m_status)
        kill(m_pid, sig);
}

// Polls every 5 ms and returns the raw wait status, or nullopt on timeout. The child is checked
// before the deadline, so 0 seconds still makes one check.
std::optional<int> ChildProcess::waitFor(double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!m_status && m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_status;
}

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& extra)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<std::string> argv { "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
        "-nolisten", "tcp", "-noreset" };
    argv.insert(argv.end(), extra.begin(), extra.end());
    m_process = std::make_unique<ChildProcess>(argv, std::vector<std::string> {}, std::string {}, fds[1]);
    // The parent must drop its copy of the write end, or a server that dies early would not
    // produce end of file on the read below.
    close(fds[1]);
    std::string number;
    pollfd p { fds[0], POLLIN, 0 };
    char c;
    // Waits up to 10 seconds for each character and stops at the newline: "99" and a newline give
    // the display ":99".
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        m_display = ":" + number;
}

TempDir::TempDir()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/glimmer-test-XXXXXX";
    if (mkdtemp(pattern))
        m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

int sharedSegmentsOf(pid_t pid)
{
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    // Skips the column headings.
    std::getline(in, line);
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key, shmid, perms, size, cpid;
        if (fields >> key >> shmid >> perms >> size >> cpid && cpid == pid)
            ++count;
    }
    return count;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace glimmer::test
