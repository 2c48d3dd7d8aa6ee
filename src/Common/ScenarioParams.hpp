#pragma once

#include <map>
#include <string>

namespace glimmer {

// Placeholder key (without braces) to its value for one run.
using ScenarioParams = std::map<std::string, std::string>;

} // namespace glimmer
