#include "Engine/ScenarioEffects.hpp"

#include "Engine/ScenarioDirector.hpp"

namespace glimmer {

// The per-beat tables arrive with the stories; until then every frame is idle.
void ScenarioEffects::compute(ScenarioEffects& out, const ScenarioDirector&, double) { out = idle(); }

WidgetKindSet ScenarioEffects::involvedKindsFor(std::string_view) { return { WidgetKind::terminal, WidgetKind::banner }; }

} // namespace glimmer
