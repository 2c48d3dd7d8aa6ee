#pragma once

#include "Scenarios/ScenarioTypes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace glimmer {

class RandomSource;

// The category-wide console lines that fill most of a story's log, and the
// tiny repertoire of the quick-fix runs.
namespace ScenarioNarrative {

    // The beat's list for the category, filled, in table order. Alert stories,
    // and a missing category, read the alert lists.
    std::vector<std::string> lines(
        std::optional<ScenarioCategory> category, ScenarioBeat beat, const ScenarioParams& params);

    // One of four two-line sets, chosen anew on every call; the category does not
    // change the choice.
    std::vector<std::string> quickFix(
        std::optional<ScenarioCategory> category, const ScenarioParams& params, RandomSource& random);

} // namespace ScenarioNarrative
} // namespace glimmer
