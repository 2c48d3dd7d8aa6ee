#pragma once

#include "Scenarios/ScenarioTypes.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

class RandomSource;

// The category-wide console lines that fill most of a story's log, and the
// tiny repertoire of the quick-fix runs.
namespace ScenarioNarrative {

    // The beat's list for the category, filled, in table order. A category that
    // is none of power, security, sensors, comms and ops reads the alert lists.
    std::vector<std::string> lines(std::string_view category, ScenarioBeat beat, const ScenarioParams& params);

    // One of four two-line sets, chosen anew on every call; the category does not
    // change the choice.
    std::vector<std::string> quickFix(std::string_view category, const ScenarioParams& params, RandomSource& random);

} // namespace ScenarioNarrative
} // namespace glimmer
