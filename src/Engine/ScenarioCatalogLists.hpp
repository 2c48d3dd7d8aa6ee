#pragma once

#include "Engine/ScenarioTypes.hpp"

#include <vector>

// The nine lists the catalogue is made of, one file per family of stories.
namespace glimmer::ScenarioCatalogLists {

std::vector<ScenarioDefinition> alertRepair();
std::vector<ScenarioDefinition> security();
std::vector<ScenarioDefinition> power();
std::vector<ScenarioDefinition> sensors();
std::vector<ScenarioDefinition> comms();
std::vector<ScenarioDefinition> ops();
std::vector<ScenarioDefinition> engineeringExtra();
std::vector<ScenarioDefinition> intrusionExtra();
std::vector<ScenarioDefinition> systemsExtra();

} // namespace glimmer::ScenarioCatalogLists
