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

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace glimmer {

int runCli(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args(argv + 1, argv + argc);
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

} // namespace glimmer
