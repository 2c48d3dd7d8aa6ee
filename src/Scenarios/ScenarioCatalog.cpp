/*
 * Finds a story by a linear scan and hands out a pointer into the shared list, not a copy.
 */
#include "Scenarios/ScenarioCatalog.hpp"

namespace glimmer::ScenarioCatalog {

const ScenarioDefinition* definition(std::string_view id)
{
    for (const auto& story : all())
        if (story.id == id)
            return &story;
    return nullptr;
}

} // namespace glimmer::ScenarioCatalog
