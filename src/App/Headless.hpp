#pragma once

#include "App/Options.hpp"

#include <iosfwd>

namespace glimmer {

// Runs that need no display. Each returns the process exit status.
int runSnapshot(const Options& options, std::ostream& out, std::ostream& err);
int runBenchmark(const Options& options, std::ostream& out, std::ostream& err);

} // namespace glimmer
