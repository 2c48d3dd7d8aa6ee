#pragma once

#include <iosfwd>

namespace glimmer {

struct Options;

// The window mode of the command line on X11. Declared apart from the host
// class so that choosing a host pulls in no X11 header.
int runWindow(const Options& options, std::ostream& err);

} // namespace glimmer
