#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <vector>

namespace glimmer {

// The oscilloscope: three summed sines scrolling by, with a faint inverted
// echo. Runs faster and taller when a story involves it.
class WaveformWidget final : public WidgetRendering {
public:
    static constexpr int minSamples = 48;
    static constexpr int maxSamples = 320;

    explicit WaveformWidget(RandomSource&) { }

    WidgetKind kind() const override { return WidgetKind::waveform; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    double phase() const { return m_phase; }
    const std::vector<double>& samples() const { return m_samples; }

    // The trace's height at sample i and phase p, before amplitude.
    static double wave(int i, double p);
    // How many samples a plot this wide holds.
    static int sampleCount(double plotWidth);

private:
    void fitSamples(double plotWidth);

    double m_phase = 0; // only grows
    std::vector<double> m_samples; // one per plotted point, about -1.35...1.35
    double m_lastPlotW = 0; // points
    gfx::Path m_path;
    std::string m_title;
};

} // namespace glimmer
