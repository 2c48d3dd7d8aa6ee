#pragma once

#include <iosfwd>

namespace glimmer {

// The whole command line: parses, dispatches, and returns the exit status.
// A bad line prints one clear message and the usage, and gives 2.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace glimmer
