#include "Installer/ProcessRunner.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace glimmer::installer {

namespace {

    std::vector<char*> makeArgv(const std::string& path, const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        return argv;
    }

    int decode(int status)
    {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return -1;
    }

    int waitForExit(pid_t pid)
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return decode(status);
    }

    // Polls rather than blocks, so a child that never ends (a frozen X
    // server behind it) cannot keep the install waiting. The pause grows
    // from 1 ms, so quick children cost almost nothing.
    int waitForExit(pid_t pid, std::chrono::milliseconds limit)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + limit;
        auto pause = std::chrono::microseconds(1000);
        for (;;) {
            int status = 0;
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return decode(status);
            if (done < 0 && errno != EINTR)
                return -1;
            auto now = Clock::now();
            if (now >= deadline) {
                // The child leads its own process group: whatever it started
                // goes with it.
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                waitForExit(pid);
                return ProcessRunner::timedOut;
            }
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
            usleep(static_cast<useconds_t>(std::min(pause, left).count()));
            pause = std::min(pause * 2, std::chrono::microseconds(20000));
        }
    }

} // namespace

int ProcessRunner::run(
    const std::string& path, const std::vector<std::string>& arguments, std::chrono::milliseconds limit)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return notStarted;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return notStarted;
    }
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv = makeArgv(path, arguments);
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return notStarted;
    return waitForExit(pid, limit);
}

bool ProcessRunner::launchDetached(const std::string& path, const std::vector<std::string>& arguments)
{
    // Everything the children need is prepared before fork: between fork and
    // exec only async-signal-safe calls are allowed in a threaded process.
    std::vector<char*> argv = makeArgv(path, arguments);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;

    pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        // The middle child exits at once, so the program is adopted by init
        // and nobody has to wait for it.
        pid_t program = fork();
        if (program != 0)
            _exit(program < 0 ? 1 : 0);
        setsid();
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            if (null > 2)
                close(null);
        }
        execv(path.c_str(), argv.data());
        int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }

    close(report[1]);
    bool middleOk = waitForExit(middle) == 0;
    int failure = 0;
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    // The pipe closes without data exactly when exec succeeded.
    return middleOk && got == 0;
}

} // namespace glimmer::installer
