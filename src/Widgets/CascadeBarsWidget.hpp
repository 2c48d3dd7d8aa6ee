#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// A row of bars that fill one after another to random percentages, hold,
// drain together and start over. An involved story fills them faster at its
// peak and marks its affected bar.
class CascadeBarsWidget final : public WidgetRendering {
public:
    enum class Phase { building, hold, clearing };
    static constexpr int minColumns = 4;
    static constexpr int maxColumns = 20;
    static constexpr std::array<std::string_view, 12> titlePool { "LOAD PROFILE", "BUS LEVELS", "SAMPLE RAMP",
        "CHANNEL FILL", "METER BANK", "SCOPE BARS", "RAIL SCAN", "VALUE SWEEP", "HISTOGRAM", "BAND LEVELS",
        "TRACE FILL", "IO LEVELS" };

    explicit CascadeBarsWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::cascadeBars; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    const std::vector<int>& targets() const { return m_targets; }
    const std::vector<double>& displayed() const { return m_displayed; }
    int buildIndex() const { return m_buildIndex; }
    Phase phase() const { return m_phase; }
    double timer() const { return m_timer; }
    int columnCount() const { return m_columnCount; }
    std::string_view title() const { return m_title; }

    // How many bars a plot this wide holds.
    static int columnsFor(double plotWidth);

private:
    void syncColumns(double plotWidth, bool forceReset);
    int freshTarget();
    void newCycle();

    RandomSource& m_random;
    std::vector<int> m_targets; // percent, 25...98
    std::vector<double> m_displayed; // fractions of the full bar height
    int m_buildIndex = 0;
    Phase m_phase = Phase::building;
    double m_timer = 0; // seconds since the phase (or the cycle) began
    int m_columnCount = 8;
    double m_lastPlotW = 0; // points
    std::string_view m_title = titlePool[0];
    gfx::Path m_path;
    std::string m_involvedTitle;
};

std::string_view toString(CascadeBarsWidget::Phase phase);
std::optional<CascadeBarsWidget::Phase> cascadePhaseFromString(std::string_view s);

} // namespace glimmer
