/*
 * Keeps a row of wave samples and draws it as a trace with a fainter, inverted echo. Drawing fits
 * the number of samples to the plot's width, and updating advances the phase and recomputes the
 * samples already there. An update before the first draw therefore moves only the phase, and the
 * first draw creates the samples from it.
 */
#include "Widgets/WaveformWidget.hpp"

#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "SIGNAL / OSC";
    constexpr std::string_view titlePrefix = "SIGNAL — ";

}

// The weights 0.5, 0.3 and 0.2 add up to 1, so the result stays within -1 and 1. The phase enters
// each sine at a different rate, so the trace changes shape as it moves instead of merely sliding
// along.
double WaveformWidget::wave(int i, double p)
{
    double a = p + 0.09 * i;
    double b = 0.22 * i;
    return 0.5 * std::sin(1.1 * a + b) + 0.3 * std::sin(1.7 * b + 2.4 * a) + 0.2 * std::sin(0.4 * b + 4.2 * a);
}

int WaveformWidget::sampleCount(double w)
{
    // Written so that a width that is not a number lands on the minimum.
    if (!(w > 3.2))
        return minSamples;
    // Clamping comes before the cast, so a huge or infinite width cannot overflow the int. A width
    // of 330 gives 103 samples, 100 is raised to 48 and 2000 is held to 320.
    return static_cast<int>(std::clamp(std::floor(w / 3.2), double(minSamples), double(maxSamples)));
}

void WaveformWidget::update(double delta, const RenderContext& c)
{
    double speed = 0.7;
    double amplitude = 1;
    bool critical = c.urgency == UrgencyLevel::critical;
    // With a scenario running that does not involve this widget, neither branch applies: speed and
    // amplitude keep their starting values even when the urgency is critical.
    if (!c.scenarioBeat) {
        amplitude = critical ? 1.35 : 1;
    } else if (DrawUtil::isInvolved(kind(), c)) {
        switch (*c.scenarioBeat) {
        case ScenarioBeat::rising:
            speed = 1.1;
            break;
        case ScenarioBeat::peak:
            speed = 1.6;
            break;
        case ScenarioBeat::resolution:
            speed = 1.0;
            break;
        case ScenarioBeat::clear:
            speed = 0.7;
            break;
        }
        amplitude = critical ? 1.35 : 1.15;
    }
    // Adding up steps, rather than multiplying total time by the speed, lets the speed change
    // without a jump in the trace.
    m_phase += speed * delta;
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i] = wave(static_cast<int>(i), m_phase) * amplitude;
}

void WaveformWidget::fitSamples(double w)
{
    int n = sampleCount(w);
    auto count = static_cast<int>(m_samples.size());
    if (count == n && std::abs(w - m_lastPlotW) <= 4)
        return;
    m_lastPlotW = w;
    // Room for the widest plot up front, so later refits never reallocate.
    m_samples.reserve(maxSamples);
    // Samples added here have no amplitude applied until the next update recomputes the whole row.
    if (count < n) {
        for (int i = count; i < n; ++i)
            m_samples.push_back(wave(i, m_phase));
    } else {
        m_samples.resize(static_cast<std::size_t>(n));
    }
}

void WaveformWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    gfx::Rect plot = r.inset(8, c.showTitle ? 22 : 12);
    fitSamples(plot.width);

    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c);
    }

    auto n = m_samples.size();
    if (n < 2)
        return;
    // Divides by n - 1 to put the last sample exactly on the right edge, which is why fewer than
    // two samples are turned away above.
    auto x
        = [&](std::size_t i) { return plot.minX() + static_cast<double>(i) / static_cast<double>(n - 1) * plot.width; };

    m_path.clear();
    m_path.moveTo({ x(0), plot.midY() + m_samples[0] * plot.height * 0.4 });
    for (std::size_t i = 1; i < n; ++i)
        m_path.lineTo({ x(i), plot.midY() + m_samples[i] * plot.height * 0.4 });
    m_path.setLineWidth(1.6);
    canvas.setStrokeColor(DrawUtil::panelAccent(kind(), c));
    canvas.stroke(m_path);

    // The same path serves both lines, so the main trace has to be stroked before this clear.
    m_path.clear();
    m_path.moveTo({ x(0), plot.midY() - 0.22 * m_samples[0] * plot.height });
    for (std::size_t i = 1; i < n; ++i)
        m_path.lineTo({ x(i), plot.midY() - 0.22 * m_samples[i] * plot.height });
    m_path.setLineWidth(1);
    canvas.setStrokeColor(c.theme.secondary.withAlpha(0.3));
    canvas.stroke(m_path);
}

} // namespace glimmer
