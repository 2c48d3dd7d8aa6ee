/*
 * Turns a command line into one run of the program and an exit status. runCli hands the words to
 * dispatch, which parses them and passes the options to the runner of the chosen mode; a success
 * is reported once the output has been flushed. Status 2 is a refused line, 1 covers a build with
 * no usable display host and output that could not be written, and the runners' own statuses pass
 * through.
 */
#include "App/Cli.hpp"

#include "App/Headless.hpp"
#include "App/Options.hpp"
#include "App/PrintBoard.hpp"
#include "App/PrintLayout.hpp"
#include "App/Trace.hpp"
#include "App/Version.hpp"
#ifdef GLIMMER_HAS_HOST
#include "Host/X11Host.hpp"
#endif
#ifdef GLIMMER_HAS_WAYLAND
#include "Wayland/WaylandHost.hpp"
#include "Wayland/WaylandSetup.hpp"
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace glimmer {

namespace {

    int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
    {
        ParseResult parsed = parseOptions(args);
        if (!parsed.error.empty()) {
            err << "glimmerdeck: " << parsed.error << "\n" << usageText("glimmerdeck");
            return 2;
        }
        const Options& o = parsed.options;
        switch (o.mode) {
        case RunMode::help:
            out << usageText("glimmerdeck");
            return 0;
        case RunMode::version:
            out << "glimmerdeck " << versionString << "\n";
            return 0;
        case RunMode::snapshot:
            return runSnapshot(o, out, err);
        case RunMode::benchmark:
            return runBenchmark(o, out, err);
        case RunMode::window:
#ifdef GLIMMER_HAS_WAYLAND
            // Wayland is asked first; when it declines, the X11 host takes the window, or without
            // that host the switch is left for the message below.
            if (WaylandSetup::wantsWayland(o, std::getenv("WAYLAND_DISPLAY")))
                return runWayland(o, err);
#endif
#ifdef GLIMMER_HAS_HOST
            return runWindow(o, err);
#else
            break;
#endif
        case RunMode::printLayout:
            return runPrintLayout(o, out, err);
        case RunMode::printBoard:
            return runPrintBoard(o, out, err);
        case RunMode::trace:
            return runTrace(o, out, err);
        }
        err << "glimmerdeck: this build has no display host; try --snapshot FILE.png\n";
        return 1;
    }

} // namespace

bool outputWritten(std::ostream& out, std::ostream& err)
{
    // Cleared so that an older error is not given as the reason; if it is still 0 after the flush,
    // the message names none.
    errno = 0;
    out.flush();
    if (out)
        return true;
    int error = errno;
    err << "glimmerdeck: cannot write the output" << (error ? std::string(" (") + std::strerror(error) + ")" : "")
        << "\n";
    return false;
}

int runCli(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // A reader that went away is a failed write to report, not a silent
    // death, whatever the parent left SIGPIPE set to.
    std::signal(SIGPIPE, SIG_IGN);
    int status = dispatch(std::vector<std::string>(argv + 1, argv + argc), out, err);
    // Only a success is checked: a status of 2 stays 2 even if the output is lost as well.
    if (status == 0 && !outputWritten(out, err))
        return 1;
    return status;
}

} // namespace glimmer
