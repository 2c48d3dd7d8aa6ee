#pragma once

#include "Scenarios/ScenarioTypes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

class RandomSource;

// Hooks for the trace and for tests: the turns of a story as they happen.
class ScenarioObserver {
public:
    virtual ~ScenarioObserver() = default;
    virtual void storyStarted(const ActiveScenario&) { }
    // Not called for a story's first beat.
    virtual void beatChanged(ScenarioBeat) { }
    virtual void storyEnded() { }
};

// The storyteller: idles in ambient mode, then plays a story through its
// beats, releasing terminal lines for the engine to drain after each tick.
class ScenarioDirector {
public:
    static constexpr int historyLimit = 12;
    static constexpr std::string_view resumeLine = "> SYSTEM_OK \u2014 RESUME MONITORING";

    ScenarioDirector(bool isPreview, RandomSource& random);

    // Empties `pendingLogLines` (keeping its storage), then advances.
    void tick(double delta);
    // Called once per frame right after `tick`.
    std::optional<std::string> ambientLogChance(double delta);

    // Plays the catalogue story `id` at the next ambient tick instead of
    // waiting for the countdown. False, and nothing changes, when the
    // catalogue has no such story.
    bool startStory(std::string_view id, ScenarioSeverity severity = ScenarioSeverity::full);

    void setObserver(ScenarioObserver* observer) { m_observer = observer; }

    const DirectorMode& mode() const { return m_mode; }
    bool isAmbient() const { return m_mode.isAmbient(); }
    const ActiveScenario* scenario() const { return m_mode.scenario ? &*m_mode.scenario : nullptr; }
    const std::vector<std::string>& pendingLogLines() const { return m_pendingLogLines; }
    const std::optional<std::string>& bannerText() const { return m_bannerText; }
    bool showAlertChrome() const { return m_showAlertChrome; }
    const std::string& statusPhrase() const { return m_statusPhrase; }
    double nextScenarioIn() const { return m_nextScenarioIn; }
    const std::vector<std::string>& recentIDs() const { return m_recentIDs; }

private:
    void tickAmbient(double delta);
    void tickScenario(double delta);
    std::string pickScenarioID();
    void startScenario(std::string_view id, std::optional<ScenarioSeverity> forced);
    void advanceBeat(ActiveScenario& run);
    void endScenario();
    std::vector<std::string> poolLines(const ActiveScenario& run);
    std::optional<std::string> popUniqueLine(const ActiveScenario& run);
    void releaseLine(const ActiveScenario& run);
    void setBanner(std::string_view text);
    void setBannerPercent(std::string_view prefix, int pct);

    RandomSource& m_random;
    ScenarioObserver* m_observer = nullptr;

    DirectorMode m_mode;
    double m_ambientElapsed = 0; // seconds
    double m_nextScenarioIn = 0; // seconds
    std::vector<std::string> m_recentIDs; // oldest first
    bool m_isPreview;
    bool m_previewScenarioFired = false;
    double m_logAccumulator = 0; // seconds since the last scenario line
    double m_nextLogIn = 0; // seconds
    std::optional<std::string> m_lastEmittedLine;
    std::vector<std::string> m_unusedBeatLines;
    std::vector<std::string> m_pendingLogLines;
    std::optional<std::string> m_bannerText;
    bool m_showAlertChrome = false;
    std::string m_statusPhrase = "MONITORING";

    // The run's title and clear banner, filled once at its start so that the
    // per-frame banner never refills them.
    std::string m_filledTitle;
    std::string m_filledClearBanner;
    std::optional<std::string> m_requestedID;
    ScenarioSeverity m_requestedSeverity = ScenarioSeverity::full;
};

} // namespace glimmer
