#pragma once

#include <iosfwd>

namespace glimmer {

struct Options;

// Shows the wall in a window or on the screen until it is told to stop, and
// gives the exit status. Each display host provides one; `main` picks.
using WindowRunner = int (*)(const Options& options, std::ostream& err);

// The whole command line: parses, dispatches, and returns the exit status.
// A bad line prints one clear message and the usage, and gives 2. Without a
// window runner the window mode says this build has no display host.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err, WindowRunner runWindow = nullptr);

// Flushes `out`; when that fails, says so on `err` and returns false, so
// output lost to a full disk or a closed pipe never passes for success.
bool outputWritten(std::ostream& out, std::ostream& err);

} // namespace glimmer
