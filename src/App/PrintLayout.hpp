#pragma once

#include "App/Options.hpp"
#include "Layout/PanelSlot.hpp"

#include <iosfwd>
#include <string>
#include <vector>

namespace glimmer {

// {"slots":[{"kind":…,"gridR":…,"gridC":…,"gridRS":…,"gridCS":…,"frame":[x,y,w,h],"focused":…,"showTitle":…},…]}
std::string layoutJson(const std::vector<PanelSlot>& slots);

// The wall a seed gives for the whole --size area at the origin, so a wall
// someone likes can be pinned and checked without a display.
int runPrintLayout(const Options& options, std::ostream& out, std::ostream& err);

} // namespace glimmer
