// How long a saver takes from its start to its first picture on an X screen:
// starts the command it is given, as often as asked, and waits for the X
// server to report the first drawing on the root window (XDamage). What it
// times is what a user sees: loading the program, opening the display, the
// layout, the first frame and the X server taking it in. Run by
// bench/first-frame.sh, which gives it an Xvfb of its own. Beside the wall
// time it reports the CPU time the saver had used by then, which a busy
// machine does not inflate.
//   glimmer_first_frame [--runs N] -- COMMAND [ARGS...]
// The command draws on the root window (glimmerdeck --root).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Monotonic = std::chrono::steady_clock;

// Waits up to `timeoutMs` for a damage event; false on timeout.
bool awaitDamage(Display* display, int damageEvent, int timeoutMs)
{
    auto deadline = Monotonic::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damageEvent + XDamageNotify)
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Monotonic::now()).count();
        if (left <= 0)
            return false;
        pollfd fd { ConnectionNumber(display), POLLIN, 0 };
        poll(&fd, 1, static_cast<int>(left));
    }
}

// The process's user and system CPU time so far, in milliseconds.
double cpuMs(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char buf[1024];
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // The name may hold spaces and parentheses: fields resume after the last ')'.
    const char* p = std::strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void stop(pid_t child)
{
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: glimmer_first_frame [--runs N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    char** command = argv + i;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "glimmer_first_frame: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "glimmer_first_frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);

    std::vector<double> ms, cpu;
    for (int run = 0; run < runs; ++run) {
        // Whatever an earlier run left behind must not count for this one.
        XDamageSubtract(display, damage, None, None);
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        auto started = Monotonic::now();
        pid_t child = fork();
        if (child < 0) {
            std::perror("glimmer_first_frame: fork");
            return 1;
        }
        if (child == 0) {
            execvp(command[0], command);
            std::perror("glimmer_first_frame: exec");
            _exit(127);
        }
        bool seen = awaitDamage(display, damageEvent, 10000);
        double elapsed = std::chrono::duration<double, std::milli>(Monotonic::now() - started).count();
        double used = cpuMs(child);
        stop(child);
        if (!seen) {
            std::fprintf(stderr, "glimmer_first_frame: nothing was drawn within 10 s\n");
            return 1;
        }
        ms.push_back(elapsed);
        cpu.push_back(used);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("{\"runs\":%d,\"median_ms\":%.1f,\"min_ms\":%.1f,\"max_ms\":%.1f,\"median_cpu_ms\":%.0f,\"each_ms\":[",
        runs, median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
        median(cpu));
    for (std::size_t k = 0; k < ms.size(); ++k)
        std::printf("%s%.1f", k ? "," : "", ms[k]);
    std::printf("]}\n");
    return 0;
}
