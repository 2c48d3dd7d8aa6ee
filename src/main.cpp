// The one place that knows every display host: the command line itself lives
// in the app library below them, and gets the host to show the wall from here.
#include "App/Cli.hpp"
#include "App/HeapTuning.hpp"
#include "App/Options.hpp"
#ifdef GLIMMER_HAS_HOST
#include "Host/X11Run.hpp"
#endif
#ifdef GLIMMER_HAS_WAYLAND
#include "Wayland/WaylandHost.hpp"
#include "Wayland/WaylandSetup.hpp"
#endif

#include <cstdlib>
#include <iostream>

namespace {

[[maybe_unused]] int showWall(const glimmer::Options& options, std::ostream& err)
{
#ifdef GLIMMER_HAS_WAYLAND
    if (glimmer::WaylandSetup::wantsWayland(options, std::getenv("WAYLAND_DISPLAY")))
        return glimmer::runWayland(options, err);
#endif
#ifdef GLIMMER_HAS_HOST
    return glimmer::runWindow(options, err);
#else
    err << "glimmerdeck: this build has no X11 host; set WAYLAND_DISPLAY or try --snapshot FILE.png\n";
    return 1;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    glimmer::keepFrameMemoryWarm();
#if defined(GLIMMER_HAS_HOST) || defined(GLIMMER_HAS_WAYLAND)
    return glimmer::runCli(argc, argv, std::cout, std::cerr, showWall);
#else
    return glimmer::runCli(argc, argv, std::cout, std::cerr);
#endif
}
