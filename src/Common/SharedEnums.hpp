#pragma once

#include <array>
#include <optional>
#include <string_view>

// The story vocabulary that themes, layout, widgets and the engine all speak:
// kept apart from the scenario records so that reading an urgency colour does
// not pull in the catalogue's types.
namespace glimmer {

enum class ScenarioBeat : int { rising = 0, peak = 1, resolution = 2, clear = 3 };
enum class UrgencyLevel : int { nominal = 0, elevated = 1, critical = 2, resolved = 3 };
enum class ScenarioSeverity : int { full = 0, quick = 1 };
enum class ScenarioCategory : int { alert, security, power, sensors, comms, ops };
enum class FocusWidget : int {
    waveform,
    bars,
    radar,
    statusGrid,
    terminal,
    gauge,
    arrays,
    scanMap,
    banner,
    letterRing,
    progressLadder,
    ledGrid,
    cascadeBars,
    bitStream,
};

inline constexpr std::array allScenarioBeats { ScenarioBeat::rising, ScenarioBeat::peak, ScenarioBeat::resolution,
    ScenarioBeat::clear };
inline constexpr std::array allUrgencyLevels { UrgencyLevel::nominal, UrgencyLevel::elevated, UrgencyLevel::critical,
    UrgencyLevel::resolved };
inline constexpr std::array allScenarioCategories { ScenarioCategory::alert, ScenarioCategory::security,
    ScenarioCategory::power, ScenarioCategory::sensors, ScenarioCategory::comms, ScenarioCategory::ops };
inline constexpr std::array allFocusWidgets { FocusWidget::waveform, FocusWidget::bars, FocusWidget::radar,
    FocusWidget::statusGrid, FocusWidget::terminal, FocusWidget::gauge, FocusWidget::arrays, FocusWidget::scanMap,
    FocusWidget::banner, FocusWidget::letterRing, FocusWidget::progressLadder, FocusWidget::ledGrid,
    FocusWidget::cascadeBars, FocusWidget::bitStream };

// Codes outside 0...3 give no value: the director steps past `clear` this way.
std::optional<ScenarioBeat> scenarioBeatFromCode(int code);
std::optional<UrgencyLevel> urgencyLevelFromCode(int code);

std::string_view toString(ScenarioBeat b);
std::string_view toString(UrgencyLevel u);
std::string_view toString(ScenarioSeverity s);
std::string_view toString(FocusWidget f);
std::string_view toString(ScenarioCategory c);
std::optional<ScenarioSeverity> scenarioSeverityFromString(std::string_view s);
std::optional<FocusWidget> focusWidgetFromString(std::string_view s);
// Exact names only: "Power" or "alert " are no category.
std::optional<ScenarioCategory> scenarioCategoryFromString(std::string_view s);

} // namespace glimmer
