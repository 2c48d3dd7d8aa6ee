/*
 * Joins nine separately built story lists into one vector and finds stories in it by id. Both
 * functions share that vector, which is built once and handed out only as const.
 */
#include "Engine/ScenarioCatalog.hpp"

#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalog {

const std::vector<ScenarioDefinition>& all()
{
    // Filled on the first call, once even if threads arrive together. It then lives until the
    // program ends, so references and pointers into it can be kept.
    static const std::vector<ScenarioDefinition> stories = [] {
        namespace L = ScenarioCatalogLists;
        std::vector<ScenarioDefinition> out;
        // This order fixes the order of the catalogue: the eight stories of alertRepair take
        // places 0 to 7 and security starts at 8. Moving from a story is fine because each list()
        // returns a fresh vector that the loop keeps alive.
        for (auto list : { L::alertRepair, L::security, L::power, L::sensors, L::comms, L::ops, L::engineeringExtra,
                 L::intrusionExtra, L::systemsExtra })
            for (auto& story : list())
                out.push_back(std::move(story));
        return out;
    }();
    return stories;
}

// Walks the list for an exact, case-sensitive match and returns the first one, or null for an
// unknown id. Two stories sharing an id would hide the later one.
const ScenarioDefinition* definition(std::string_view id)
{
    for (const auto& story : all())
        if (story.id == id)
            return &story;
    return nullptr;
}

} // namespace glimmer::ScenarioCatalog
