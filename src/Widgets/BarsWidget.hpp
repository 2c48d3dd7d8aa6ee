#pragma once

#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <vector>

namespace glimmer {

// The spectrum analyser: bars following three drifting formants over a
// falling slope, with peak-hold markers. An involved story reshapes the
// spectrum by beat.
class BarsWidget final : public WidgetRendering {
public:
    static constexpr int minBars = 8;
    static constexpr int maxBars = 32;

    explicit BarsWidget(RandomSource&) { }

    WidgetKind kind() const override { return WidgetKind::bars; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    const std::vector<double>& heights() const { return m_heights; }
    const std::vector<double>& peaks() const { return m_peaks; }
    double refreshAccumulator() const { return m_refreshAccumulator; }
    // Starts the bars from given levels (same count for both), as tests and
    // snapshots need.
    void setLevels(const std::vector<double>& heights, const std::vector<double>& peaks);

    // How many bars a plot this wide holds.
    static int barCount(double plotWidth);

private:
    void fitBars(double plotWidth);

    std::vector<double> m_heights; // fractions of the plot height, 0.03...0.98
    std::vector<double> m_peaks; // peak-hold markers, same scale
    double m_time = 0; // seconds
    double m_lastPlotW = 0; // points
    double m_formantShift = 0;
    double m_pulsePhase = 0;
    double m_refreshAccumulator = 0; // seconds since the last jitter pass
    std::string m_title;
};

} // namespace glimmer
