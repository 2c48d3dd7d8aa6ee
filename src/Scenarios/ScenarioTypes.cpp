/*
 * Converts shares to whole percentages and compares in those, keeping the divisor at 0.01 s or
 * more against division by zero.
 */
#include "Scenarios/ScenarioTypes.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

int wholePercent(double share) { return static_cast<int>(std::floor(100 * share + 1e-9)); }

bool isLateResolution(double beatElapsed, double resolutionDuration)
{
    return wholePercent(beatElapsed / std::max(resolutionDuration, 0.01)) >= wholePercent(lateResolutionShare);
}

} // namespace glimmer
