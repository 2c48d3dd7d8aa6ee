#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

enum class ScenarioBeat : int { rising = 0, peak = 1, resolution = 2, clear = 3 };
enum class UrgencyLevel : int { nominal = 0, elevated = 1, critical = 2, resolved = 3 };
enum class ScenarioSeverity : int { full = 0, quick = 1 };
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
inline constexpr std::array allFocusWidgets { FocusWidget::waveform, FocusWidget::bars, FocusWidget::radar,
    FocusWidget::statusGrid, FocusWidget::terminal, FocusWidget::gauge, FocusWidget::arrays, FocusWidget::scanMap,
    FocusWidget::banner, FocusWidget::letterRing, FocusWidget::progressLadder, FocusWidget::ledGrid,
    FocusWidget::cascadeBars, FocusWidget::bitStream };

// Codes outside 0...3 give no value: the director steps past `clear` this way.
std::optional<ScenarioBeat> scenarioBeatFromCode(int code);
std::optional<UrgencyLevel> urgencyLevelFromCode(int code);

// The whole part of 100 × share, read as the share was meant: 8.7 s of 10 s
// is 87 %, although 8.7 ÷ 10 lands a hair below 0.87 in binary.
int wholePercent(double share);

std::string_view toString(ScenarioBeat b);
std::string_view toString(UrgencyLevel u);
std::string_view toString(ScenarioSeverity s);
std::string_view toString(FocusWidget f);
std::optional<ScenarioSeverity> scenarioSeverityFromString(std::string_view s);
std::optional<FocusWidget> focusWidgetFromString(std::string_view s);

// A set of focus widgets as a bit mask, ordered by code, allocation-free.
class FocusSet {
public:
    FocusSet() = default;
    FocusSet(std::initializer_list<FocusWidget> ws)
    {
        for (auto w : ws)
            insert(w);
    }
    void insert(FocusWidget w) { m_bits |= 1u << static_cast<int>(w); }
    bool contains(FocusWidget w) const { return (m_bits >> static_cast<int>(w)) & 1u; }
    bool empty() const { return m_bits == 0; }
    friend bool operator==(const FocusSet&, const FocusSet&) = default;

private:
    unsigned m_bits = 0;
};

// Placeholder key (without braces) to its value for one run.
using ScenarioParams = std::map<std::string, std::string>;

struct ScenarioDefinition {
    std::string id;
    std::string title;
    std::string category;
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
    int affectedBarIndex = 0; // 0...17
    bool codeTyping = false;
};

// Ambient when no scenario is held.
struct DirectorMode {
    std::optional<ActiveScenario> scenario;
    bool isAmbient() const { return !scenario.has_value(); }
};

} // namespace glimmer
