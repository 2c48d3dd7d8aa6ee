/*
 * Simulates a spectrum in plot fractions and paints it as bars with hold markers. Each update
 * computes a target per bar from a slope, three moving humps and ripples, lets the story's beat
 * reshape it, then moves the stored height towards it, quickly up and steadily down. Drawing
 * refits the bar count to the plot width before it paints, so heights and markers are shared
 * between the two and must stay equally long. An update that comes before the first draw works on
 * sixteen provisional bars.
 */
#include "Widgets/BarsWidget.hpp"

#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "SPECTRUM";
    constexpr std::string_view titlePrefix = "SPECTRUM — ";

    double gauss(double x, double centre, double sigma)
    {
        // Not normalised: the result is 1 at the centre and about 0.61 one sigma away, so the
        // caller's weight is the height of the hump.
        double z = (x - centre) / sigma;
        return std::exp(-0.5 * z * z);
    }

    // The story's bar, folded onto however many bars there are.
    std::size_t affectedBar(int index, std::size_t n)
    {
        auto m = static_cast<long long>(n);
        // The second remainder brings negative indices into range: with 16 bars, -1 gives -1 + 16
        // = 15. There must be at least one bar.
        return static_cast<std::size_t>(((index % m) + m) % m);
    }
}

int BarsWidget::barCount(double w)
{
    // Written so that a width that is not a number lands on the minimum.
    if (!(w > 4))
        return minBars;
    // A bar takes 4 points and a gap 2, and the last bar needs no gap, hence the added 2: a width
    // of 100 gives 102 / 6 = 17 bars.
    return static_cast<int>(std::clamp(std::floor((w + 2) / 6), double(minBars), double(maxBars)));
}

void BarsWidget::setLevels(const std::vector<double>& heights, const std::vector<double>& peaks)
{
    m_heights = heights;
    m_peaks = peaks;
    // Both vectors are read with the same index, so the markers are cut or padded to the number of
    // heights.
    m_peaks.resize(m_heights.size(), 0.25);
}

void BarsWidget::update(double d, const RenderContext& c)
{
    if (m_heights.empty()) {
        m_heights.reserve(maxBars);
        m_peaks.reserve(maxBars);
        m_heights.assign(16, 0.18);
        m_peaks.assign(16, 0.22);
    }
    bool inv = DrawUtil::isInvolved(kind(), c);
    bool atPeak = inv && *c.scenarioBeat == ScenarioBeat::peak;

    m_time += d;
    m_formantShift += (inv ? 1.4 : 0.85) * d;
    m_pulsePhase += (atPeak ? 3.2 : 1.8) * d;
    m_refreshAccumulator += d;

    // The rise is a share of the remaining distance, capped at 1 so that a long frame lands on the
    // target instead of passing it. The fall is a fixed distance per second.
    double rise = atPeak ? std::min(18 * d, 1.0) : std::min(12 * d, 1.0);
    double fall = atPeak ? 2.8 * d : 1.6 * d;
    double markerDrop = 0.55 * d;
    const ScenarioEffects& e = c.effects;
    double thermal = 0.85 + 0.35 * e.thermalStress;
    double repair = 0.4 + 0.6 * e.repairAmount;
    double power = 0.15 * e.powerLevel;

    std::size_t n = m_heights.size();
    // Maps the last bar to position 1; with a single bar it avoids dividing by zero.
    double m = n < 3 ? 1 : static_cast<double>(n - 1);
    double t = m_time;
    double f = m_formantShift;
    double c1 = 0.1 + 0.12 * std::sin(0.7 * f);
    double c2 = 0.34 + 0.14 * std::sin(1.1 * f + 1.2);
    double c3 = 0.6 + 0.16 * std::sin(0.9 * f + 2.4);
    double w1 = (0.45 + 0.55 * std::max(std::sin(2.3 * t), 0.0)) * 0.48;
    double w2 = (0.35 + 0.65 * std::max(std::sin(3.1 * t + 0.8), 0.0)) * 0.4;
    double w3 = (0.3 + 0.7 * std::max(std::sin(4.4 * t + 1.5), 0.0)) * 0.32;
    double breath = 0.5 + 0.5 * std::sin(m_pulsePhase);
    // Squaring keeps the swell low for longer; the factor runs from 0.72 to 1.
    double breathing = 0.72 + 0.28 * breath * breath;
    double spikeAt = static_cast<double>(affectedBar(e.affectedBarIndex, n)) / m;

    for (std::size_t i = 0; i < n; ++i) {
        double fi = static_cast<double>(i);
        double x = fi / m;
        double v = (0.1 + 0.48 * std::exp(-2.4 * x)) + w1 * gauss(x, c1, 0.065) + w2 * gauss(x, c2, 0.05)
            + w3 * gauss(x, c3, 0.042);
        v *= breathing;
        // The ripples are added after the breathing factor, so they keep their size while the
        // slope and humps swell. This one grows with x, so it is strongest at the right.
        v += (x + 0.25) * 0.09 * (0.5 + 0.5 * std::sin(0.85 * fi + 13 * t));
        v += 0.04 * std::sin(0.35 * fi + 1.4 * t);
        if (inv) {
            double p = gauss(x, spikeAt, 0.08);
            switch (*c.scenarioBeat) {
            case ScenarioBeat::rising:
                v = (v + 0.25 * e.alertDensity * p) * thermal;
                break;
            case ScenarioBeat::peak:
                // The left third is boosted and the rest damped, then a bump is added around the
                // story's bar.
                v = v * (x < 0.35 ? 1.35 : 0.45) + 0.4 * p;
                break;
            case ScenarioBeat::resolution:
                v = v * repair + power;
                break;
            case ScenarioBeat::clear:
                break;
            }
        }
        double target = std::clamp(v, 0.04, 0.98);
        double h = m_heights[i];
        if (target > h) {
            h += (target - h) * rise;
        } else {
            // The fixed step may pass the target, so the bar stops there.
            h -= fall;
            if (target > h)
                h = target;
        }
        h = std::clamp(h, 0.03, 0.98);
        m_heights[i] = h;
        // A rising bar carries its marker up; otherwise the marker sinks at 0.55 per second and
        // rests on the bar.
        m_peaks[i] = h > m_peaks[i] ? h : std::max(m_peaks[i] - markerDrop, h);
    }

    if (m_refreshAccumulator >= 0.25) {
        m_refreshAccumulator = 0;
        // A nudge of at most 0.025, clamped again because it comes after the main loop's limit.
        for (std::size_t i = 0; i < n; ++i)
            m_heights[i]
                = std::clamp(m_heights[i] + 0.025 * std::sin(0.7 * static_cast<double>(i) + 5 * t), 0.03, 0.98);
    }
}

void BarsWidget::fitBars(double w)
{
    int n = barCount(w);
    if (static_cast<int>(m_heights.size()) == n && std::abs(w - m_lastPlotW) <= 4)
        return;
    m_lastPlotW = w;
    // Room for the widest plot up front, so later refits never reallocate.
    m_heights.reserve(maxBars);
    m_peaks.reserve(maxBars);
    // Bars that survive keep their level; added ones start at 0.2 with the marker just above,
    // until updates move them.
    m_heights.resize(static_cast<std::size_t>(n), 0.2);
    m_peaks.resize(static_cast<std::size_t>(n), 0.25);
}

void BarsWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool inv = DrawUtil::isInvolved(kind(), c);
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c);
    }
    gfx::Rect plot = r.inset(8, c.showTitle ? 22 : 12);
    fitBars(plot.width);

    std::size_t n = m_heights.size();
    if (n == 0)
        return;
    double gap = 2;
    // Bars and gaps together fill the plot exactly: 17 bars in 100 points give (100 - 32) / 17 = 4
    // each.
    double b = (plot.width - gap * static_cast<double>(n - 1)) / static_cast<double>(n);
    double drawnWidth = std::max(b, 1.0);
    bool spike = inv && c.urgency == UrgencyLevel::critical;
    std::size_t affected = affectedBar(c.effects.affectedBarIndex, n);

    for (std::size_t i = 0; i < n; ++i) {
        double fi = static_cast<double>(i);
        double p = n < 2 ? fi : fi / static_cast<double>(n - 1);
        gfx::Color base = p < 0.33 ? c.theme.primary : p < 0.66 ? c.theme.secondary : c.theme.accent;
        gfx::Color color = base.withAlpha(0.82);
        if (spike && i == affected) {
            base = c.theme.danger;
            color = base.withAlpha(0.95);
        }
        double x = plot.minX() + fi * (b + gap);
        canvas.setFillColor(color);
        canvas.fillRect({ x, plot.minY(), drawnWidth, m_heights[i] * plot.height });
        canvas.setFillColor(base.withAlpha(0.55));
        canvas.fillRect({ x, plot.minY() + m_peaks[i] * plot.height - 1.5, drawnWidth, 2 });
    }
}

} // namespace glimmer
