#pragma once

#include "App/Options.hpp"
#include "Widgets/CircuitBoard/CircuitBoard.hpp"

#include <iosfwd>
#include <string>

namespace glimmer {

// {"components":[…],"traces":[…],"vias":[…],"pulses":[…],"faultIndex":k}, the
// numbers in their shortest exact form, so boards compare across machines.
std::string boardJson(const CircuitBoard& board);

// The circuit board a seed gives, as generated and before any animation.
int runPrintBoard(const Options& options, std::ostream& out, std::ostream& err);

} // namespace glimmer
