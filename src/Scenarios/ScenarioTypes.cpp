#include "Scenarios/ScenarioTypes.hpp"

#include <cmath>

namespace glimmer {

int wholePercent(double share) { return static_cast<int>(std::floor(100 * share + 1e-9)); }

} // namespace glimmer
