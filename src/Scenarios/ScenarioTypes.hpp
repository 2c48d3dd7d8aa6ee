#pragma once

#include "Common/FocusSet.hpp"
#include "Common/ScenarioParams.hpp"
#include "Common/SharedEnums.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace glimmer {

// The whole part of 100 × share, read as the share was meant: 8.7 s of 10 s
// is 87 %, although 8.7 ÷ 10 lands a hair below 0.87 in binary.
int wholePercent(double share);

// A resolution turns late, stabilizing rather than repairing, once this share
// of it has passed (of the beat for the urgency, the banner and the alert
// chrome; of the whole run for the effects).
inline constexpr double lateResolutionShare = 0.88;

// A story singles out one of this many bars.
inline constexpr int affectedBarSlots = 18;

// The resolution beat's late part (from 88 % on), when the banner says
// "STABILIZING" and the urgency drops to elevated. Decided from the same
// whole percentage the banner prints, so a frame never reads
// "CRITICAL — REPAIR 88%".
bool isLateResolution(double beatElapsed, double resolutionDuration);

struct ScenarioDefinition {
    std::string id;
    std::string title;
    ScenarioCategory category = ScenarioCategory::alert;
    std::array<double, 4> beatDurations {}; // seconds: rising, peak, resolution, clear
    std::vector<FocusWidget> focusWidgets;
    std::vector<std::string> risingLines;
    std::vector<std::string> peakLines;
    std::vector<std::string> resolutionLines;
    std::vector<std::string> clearLines;
    std::string clearBanner;
};

struct ActiveScenario {
    ScenarioDefinition definition;
    ScenarioParams params;
    ScenarioBeat beat = ScenarioBeat::rising;
    double beatElapsed = 0; // seconds
    double progress = 0; // 0...1 over the whole run
    ScenarioSeverity severity = ScenarioSeverity::full;
    int affectedBarIndex = 0; // below affectedBarSlots
    bool codeTyping = false;
};

// Ambient when no scenario is held.
struct DirectorMode {
    std::optional<ActiveScenario> scenario;
    bool isAmbient() const { return !scenario.has_value(); }
};

} // namespace glimmer
