#include "Widgets/ArraysWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "ARRAY BUS";
    constexpr std::size_t nameCount = std::size(ArraysWidget::rowNames);
}

ArraysWidget::ArraysWidget(RandomSource& random)
    : m_random(random)
{
    m_rows.reserve(maxRows);
    m_targets.reserve(maxRows);
    m_retargetIn.reserve(maxRows);
    m_lerpRates.reserve(maxRows);
    m_texts.reserve(maxRows);
}

int ArraysWidget::rowCount(double h)
{
    // Written so that a height that is not a number gets the minimum.
    if (!(h > 21))
        return 2;
    return static_cast<int>(std::clamp(std::floor(h / 28), 2.0, double(maxRows)));
}

void ArraysWidget::newIdentifier(std::size_t i)
{
    Row& row = m_rows[i];
    row.identifier = FakeTelemetry::hexBlob(m_random, 5);
    row.identifier += '/';
    row.identifier += FakeTelemetry::hexBlob(m_random, 5);
    std::string& text = m_texts[i];
    text.assign(row.name);
    text += "  ";
    text += row.identifier;
}

void ArraysWidget::syncRows(double h)
{
    auto n = static_cast<std::size_t>(rowCount(h));
    if (n == m_rows.size() && std::abs(h - m_lastPlotH) <= 6)
        return;
    m_lastPlotH = h;
    if (m_rows.size() >= n) {
        m_rows.resize(n);
        m_targets.resize(n);
        m_retargetIn.resize(n);
        m_lerpRates.resize(n);
        m_texts.resize(n);
        return;
    }
    while (m_rows.size() < n) {
        std::size_t i = m_rows.size();
        double v = m_random.uniform(0.3, 0.9);
        m_rows.push_back({ rowNames[i % nameCount], {}, v });
        m_texts.emplace_back();
        newIdentifier(i);
        m_targets.push_back(v);
        m_retargetIn.push_back(m_random.uniform(0.2, 1.4));
        m_lerpRates.push_back(m_random.uniform(1, 3.5));
    }
}

void ArraysWidget::setRow(std::size_t i, double value, double target, double retargetIn, double lerpRate)
{
    if (i >= m_rows.size())
        return;
    m_rows[i].value = value;
    m_targets[i] = target;
    m_retargetIn[i] = retargetIn;
    m_lerpRates[i] = lerpRate;
}

double ArraysWidget::nextTarget(const RenderContext& c)
{
    double d = m_random.uniform(0.3, 0.95);
    if (!DrawUtil::isInvolved(kind(), c))
        return d;
    const ScenarioEffects& e = c.effects;
    bool draining = e.category == ScenarioCategory::alert || e.category == ScenarioCategory::power;
    switch (*c.scenarioBeat) {
    case ScenarioBeat::peak:
        if (draining)
            return std::max(e.powerLevel * m_random.uniform(0.5, 0.9), 0.04);
        return m_random.uniform(0.05, 0.4);
    case ScenarioBeat::resolution: {
        double share = m_random.uniform(0.7, 1);
        double jitter = m_random.uniform(-0.08, 0.08);
        return std::max(e.repairAmount * share + jitter, 0.15);
    }
    case ScenarioBeat::clear:
        return m_random.uniform(0.7, 0.95);
    case ScenarioBeat::rising:
        break;
    }
    if (draining)
        return std::max(e.powerLevel * m_random.uniform(0.65, 1.05), 0.05);
    return std::min(d + m_random.uniform(0, 0.2), 0.95);
}

void ArraysWidget::update(double d, const RenderContext& c)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_retargetIn[i] -= d;
        if (m_retargetIn[i] <= 0) {
            double b = m_random.uniform(0.35, 1.8);
            m_retargetIn[i] = (0.75 + 0.1 * static_cast<double>(i % 4)) * b;
            m_targets[i] = nextTarget(c);
            if (!m_random.coin())
                newIdentifier(i);
        }
        m_rows[i].value += std::min(m_lerpRates[i] * d, 1.0) * (m_targets[i] - m_rows[i].value);
    }
}

void ArraysWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    const ThemePalette& theme = c.theme;
    double top = r.maxY() - 8;
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, ambientTitle, " — ");
        DrawUtil::drawTitle(canvas, title, r, c);
        top = r.maxY() - 28;
    }
    double h = top - (r.minY() + 8);
    syncRows(h);
    if (m_rows.empty())
        return;

    gfx::Font font = DrawUtil::labelFont(theme, c.isPreview ? 12 : 15);
    // The rows share one size, fitted to the longest so none runs into the
    // next panel; it is measured again only when that text changes.
    std::size_t longest = 0;
    for (std::size_t k = 1; k < m_rows.size(); ++k)
        if (m_texts[k].size() > m_texts[longest].size())
            longest = k;
    font = m_textFit.fit(canvas, m_texts[longest], font, r.width - 16, 8).font;
    double pitch = h / static_cast<double>(m_rows.size());
    double thickness = std::min(std::max(0.18 * pitch, 3.0), 8.0);
    gfx::Color textColor = DrawUtil::panelUrgency(kind(), c) == UrgencyLevel::critical ? theme.danger : theme.primary;
    // The bars move every frame and the rest seldom. Where the rows stand
    // far enough apart that no label reaches the row above it, labels go
    // first, then tracks, then bars: a bar still covers its own track and
    // meets nothing else, so the pixels are those of row after row, and a
    // frame repeats the labels and tracks among the calls its kept picture
    // holds instead of drawing them again after the first bar that moved.
    const bool apart = pitch >= thickness + 4 + font.size;
    for (int step = 0; step < (apart ? 3 : 1); ++step)
        for (std::size_t k = 0; k < m_rows.size(); ++k) {
            double y = top - (static_cast<double>(k) + 0.5) * pitch;
            gfx::Rect track { r.minX() + 8, y - thickness / 2 - 2, r.width - 16, thickness };
            if (!apart || step == 0)
                canvas.drawText(m_texts[k], gfx::Point { r.minX() + 8, y + thickness / 2 + 2 }, font, textColor);
            if (!apart || step == 1) {
                canvas.setFillColor(theme.mutedText.withAlpha(0.25));
                canvas.fillRect(track);
            }
            if (!apart || step == 2) {
                canvas.setFillColor(theme.secondary);
                canvas.fillRect({ track.x, track.y, track.width * m_rows[k].value, track.height });
            }
        }
}

} // namespace glimmer
