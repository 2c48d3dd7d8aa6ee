/*
 * Converts the shared story enums to names and back, and integer codes to beats and urgency
 * levels. Most names sit in tables indexed by the enum's code, and parsing a focus widget or
 * category compares against those same names, so both directions stay in step.
 */
#include "Common/SharedEnums.hpp"

namespace glimmer {

std::optional<ScenarioBeat> scenarioBeatFromCode(int code)
{
    // The range is checked before the cast, as a value outside it would later index past the end
    // of a names table.
    if (code < 0 || code > 3)
        return std::nullopt;
    return static_cast<ScenarioBeat>(code);
}

std::optional<UrgencyLevel> urgencyLevelFromCode(int code)
{
    if (code < 0 || code > 3)
        return std::nullopt;
    return static_cast<UrgencyLevel>(code);
}

std::string_view toString(ScenarioBeat b)
{
    static constexpr std::string_view names[] { "rising", "peak", "resolution", "clear" };
    return names[static_cast<int>(b)];
}

std::string_view toString(UrgencyLevel u)
{
    static constexpr std::string_view names[] { "nominal", "elevated", "critical", "resolved" };
    return names[static_cast<int>(u)];
}

std::string_view toString(ScenarioSeverity s) { return s == ScenarioSeverity::full ? "full" : "quick"; }

std::string_view toString(FocusWidget f)
{
    // The position is the code: radar is 2 and finds the third name. A new widget needs its name
    // at the matching place.
    static constexpr std::string_view names[] { "waveform", "bars", "radar", "statusGrid", "terminal", "gauge",
        "arrays", "scanMap", "banner", "letterRing", "progressLadder", "ledGrid", "cascadeBars", "bitStream" };
    return names[static_cast<int>(f)];
}

std::string_view toString(ScenarioCategory c)
{
    static constexpr std::string_view names[] { "alert", "security", "power", "sensors", "comms", "ops" };
    return names[static_cast<int>(c)];
}

std::optional<ScenarioSeverity> scenarioSeverityFromString(std::string_view s)
{
    if (s == "full")
        return ScenarioSeverity::full;
    if (s == "quick")
        return ScenarioSeverity::quick;
    return std::nullopt;
}

std::optional<FocusWidget> focusWidgetFromString(std::string_view s)
{
    // Only widgets listed in allFocusWidgets can be found, even if toString knows more; the match
    // is exact, including case.
    for (auto f : allFocusWidgets)
        if (toString(f) == s)
            return f;
    return std::nullopt;
}

std::optional<ScenarioCategory> scenarioCategoryFromString(std::string_view s)
{
    for (auto c : allScenarioCategories)
        if (toString(c) == s)
            return c;
    return std::nullopt;
}

} // namespace glimmer
