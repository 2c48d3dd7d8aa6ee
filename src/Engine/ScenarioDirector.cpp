#include "Engine/ScenarioDirector.hpp"

#include "Engine/RandomSource.hpp"

namespace glimmer {

// Stories arrive with the catalogue; until then the director stays ambient.
ScenarioDirector::ScenarioDirector(bool isPreview, RandomSource& random)
    : m_random(random)
    , m_isPreview(isPreview)
{
}

void ScenarioDirector::tick(double) { m_pendingLogLines.clear(); }

std::optional<std::string> ScenarioDirector::ambientLogChance(double) { return std::nullopt; }

} // namespace glimmer
