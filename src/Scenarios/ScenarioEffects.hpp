#pragma once

#include "Common/WidgetKind.hpp"
#include "Scenarios/ScenarioTypes.hpp"

#include <optional>
#include <string>

namespace glimmer {

// How a running story bends every widget this frame. Between stories it is
// `idle()`.
struct ScenarioEffects {
    std::optional<ScenarioCategory> category {}; // none when idle
    std::optional<ScenarioBeat> beat {};
    double progress = 0;
    ScenarioSeverity severity = ScenarioSeverity::full;
    double powerLevel = 0.7; // 0.1...0.85, high is healthy
    double thermalStress = 0.3; // 0.2...0.95, high is bad
    double integrity = 0.85; // 0.12...0.92, high is healthy
    double repairAmount = 0; // 0...1
    double alertDensity = 0.2; // 0.1...0.9
    double scanIntensity = 0.3; // 0.3...1.0
    WidgetKindSet involvedKinds {};
    int affectedBarIndex = 0; // below affectedBarSlots
    bool codeTyping = false;
    std::optional<std::string> overlayTitle {};
    std::optional<std::string> overlayDetail {};
    bool overlayVisible = false;
    bool overlayFlash = false;

    static const ScenarioEffects& idle()
    {
        static const ScenarioEffects value;
        return value;
    }

    // The record for the director's state at engine time `time`, written in
    // place so that a frame's refresh reuses the strings' storage.
    static void compute(ScenarioEffects& out, const class ScenarioDirector& director, double time);

    // The widgets a story of this category takes part in; no category reads
    // as an alert.
    static WidgetKindSet involvedKindsFor(std::optional<ScenarioCategory> category);

    friend bool operator==(const ScenarioEffects&, const ScenarioEffects&) = default;
};

} // namespace glimmer
