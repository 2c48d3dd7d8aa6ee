#pragma once

#include "Engine/ScenarioTypes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace glimmer {

class RandomSource;

// The storyteller: idles in ambient mode, then plays a story through its
// beats, releasing terminal lines for the engine to drain after each tick.
class ScenarioDirector {
public:
    ScenarioDirector(bool isPreview, RandomSource& random);

    // Empties `pendingLogLines` (keeping its storage), then advances.
    void tick(double delta);
    // Called once per frame right after `tick`.
    std::optional<std::string> ambientLogChance(double delta);

    const DirectorMode& mode() const { return m_mode; }
    bool isAmbient() const { return m_mode.isAmbient(); }
    const ActiveScenario* scenario() const { return m_mode.scenario ? &*m_mode.scenario : nullptr; }
    const std::vector<std::string>& pendingLogLines() const { return m_pendingLogLines; }
    const std::optional<std::string>& bannerText() const { return m_bannerText; }
    bool showAlertChrome() const { return m_showAlertChrome; }
    const std::string& statusPhrase() const { return m_statusPhrase; }

private:
    RandomSource& m_random;
    DirectorMode m_mode;
    bool m_isPreview;
    std::vector<std::string> m_pendingLogLines;
    std::optional<std::string> m_bannerText;
    bool m_showAlertChrome = false;
    std::string m_statusPhrase = "MONITORING";
};

} // namespace glimmer
