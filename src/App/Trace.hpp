#pragma once

#include "App/Options.hpp"
#include "Engine/AnimationEngine.hpp"
#include "Scenarios/ScenarioDirector.hpp"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// Collects what the engine and its director do during one frame, as JSON
// objects waiting for the frame's engine time.
class TraceRecorder final : public EngineObserver, public ScenarioObserver {
public:
    void logLines(const std::vector<std::string>& lines, UrgencyLevel urgency) override;
    void layoutMade(std::uint64_t seed, const std::vector<PanelSlot>& slots) override;
    void themeChosen(ThemeKind kind) override;
    void storyStarted(const ActiveScenario& run) override;
    void beatChanged(ScenarioBeat beat) override;
    void storyEnded() override;

    // Writes the collected events, one per line, stamped with `time`; false
    // when there were none.
    bool flush(std::ostream& out, double time);

private:
    std::vector<std::string> m_events; // each without its time and braces
    std::string m_line;
};

// `--trace`: the engine stepped headless by exactly 1/30 s, nothing drawn.
int runTrace(const Options& options, std::ostream& out, std::ostream& err);

} // namespace glimmer
