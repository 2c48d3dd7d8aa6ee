#pragma once

#include <iosfwd>

namespace glimmer {

// The whole command line: parses, dispatches, and returns the exit status.
// A bad line prints one clear message and the usage, and gives 2.
int runCli(int argc, char** argv, std::ostream& out, std::ostream& err);

// Flushes `out`; when that fails, says so on `err` and returns false, so
// output lost to a full disk or a closed pipe never passes for success.
bool outputWritten(std::ostream& out, std::ostream& err);

} // namespace glimmer
