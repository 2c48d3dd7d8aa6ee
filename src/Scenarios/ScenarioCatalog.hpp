#pragma once

#include "Scenarios/ScenarioTypes.hpp"

#include <string_view>
#include <vector>

namespace glimmer {

// The fixed repertoire of 55 incident stories, built once on first use and
// shared read-only afterwards.
namespace ScenarioCatalog {

    const std::vector<ScenarioDefinition>& all();

    // The first story whose id matches exactly; null when there is none.
    const ScenarioDefinition* definition(std::string_view id);

} // namespace ScenarioCatalog
} // namespace glimmer
