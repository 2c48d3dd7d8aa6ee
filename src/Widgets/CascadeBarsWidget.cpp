/*
 * Runs a repeating cycle over a row of bars: they fill one after another from the left to random
 * targets, stand for a while, then all drain together before new targets are drawn. Updates drive
 * the phases through one timer that is reset at each change of phase. Drawing sizes the columns
 * from the plot width, and updates leave the cycle alone until that has happened. Targets are
 * whole percentages while displayed heights are fractions, and both vectors must match the column
 * count.
 */
#include "Widgets/CascadeBarsWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace glimmer {

std::string_view toString(CascadeBarsWidget::Phase phase)
{
    switch (phase) {
    case CascadeBarsWidget::Phase::building:
        return "building";
    case CascadeBarsWidget::Phase::hold:
        return "hold";
    case CascadeBarsWidget::Phase::clearing:
        return "clearing";
    }
    // Reached only by a value outside the enumeration.
    return "building";
}

std::optional<CascadeBarsWidget::Phase> cascadePhaseFromString(std::string_view s)
{
    // Comparing against toString keeps both directions on one spelling. A new phase has to be
    // added to this list too, or its name will not be recognised.
    for (auto p :
        { CascadeBarsWidget::Phase::building, CascadeBarsWidget::Phase::hold, CascadeBarsWidget::Phase::clearing })
        if (toString(p) == s)
            return p;
    return std::nullopt;
}

CascadeBarsWidget::CascadeBarsWidget(RandomSource& random)
    : m_random(random)
{
    // Room for the widest plot up front, so resizes never reallocate.
    m_targets.reserve(maxColumns);
    m_displayed.reserve(maxColumns);
}

int CascadeBarsWidget::columnsFor(double w)
{
    // Written so that a width that is not a number lands on the minimum.
    if (!(w > 8))
        return minColumns;
    // Allows 8 points per column and 4 between them, with no gap after the last: a width of 300
    // gives 304 / 12, so 25 before the limits apply.
    return static_cast<int>(std::clamp(std::floor((w + 4) / 12), double(minColumns), double(maxColumns)));
}

int CascadeBarsWidget::freshTarget() { return static_cast<int>(m_random.uniformInt(25, 98)); }

void CascadeBarsWidget::newCycle()
{
    m_phase = Phase::building;
    m_buildIndex = 0;
    m_targets.clear();
    // Reads the column count, so the count must be set before a cycle starts.
    for (int i = 0; i < m_columnCount; ++i)
        m_targets.push_back(freshTarget());
    m_displayed.assign(static_cast<std::size_t>(m_columnCount), 0.0);
    m_timer = 0;
}

void CascadeBarsWidget::syncColumns(double w, bool forceReset)
{
    int n = columnsFor(w);
    if (!forceReset && !m_displayed.empty()) {
        // A change of up to 24 points that keeps the count leaves the recorded width alone, so
        // small steps add up until they pass the limit.
        if (n == m_columnCount && std::abs(w - m_lastPlotW) <= 24)
            return;
        m_lastPlotW = w;
        // A resize keeps the running cycle: new bars join empty, with targets
        // of their own.
        if (m_columnCount < n) {
            // Bars that join during the building phase are filled in turn; those that join later
            // stay empty until the next cycle.
            for (int i = m_columnCount; i < n; ++i) {
                m_targets.push_back(freshTarget());
                m_displayed.push_back(0);
            }
        } else {
            m_targets.resize(static_cast<std::size_t>(n));
            m_displayed.resize(static_cast<std::size_t>(n));
            // Cutting 20 columns to 12 while column 15 fills leaves the index at 12, which the
            // building phase reads as finished.
            m_buildIndex = std::min(n, m_buildIndex);
        }
        m_columnCount = n;
        return;
    }
    m_columnCount = n;
    newCycle();
    m_lastPlotW = w;
    m_title = titlePool[m_random.below(titlePool.size())];
}

void CascadeBarsWidget::update(double dt, const RenderContext& c)
{
    m_timer += dt;
    if (m_displayed.empty())
        return;
    bool inv = DrawUtil::isInvolved(kind(), c);
    double s = inv && c.scenarioBeat == ScenarioBeat::peak ? 110 : 72; // percent of the full height per second

    switch (m_phase) {
    case Phase::building: {
        int i = m_buildIndex;
        if (i >= m_columnCount) {
            // The timer runs from the cycle's start, so a quick fill still
            // waits out 1.8 seconds before the hold.
            if (m_timer > 1.8) {
                m_phase = Phase::hold;
                m_timer = 0;
            }
            return;
        }
        auto at = static_cast<std::size_t>(i);
        double t = m_targets[at] / 100.0;
        // At 72 percent per second a target of 36 takes half a second. Only one bar grows per
        // update, and time left over is not passed to the next.
        m_displayed[at] = std::min(m_displayed[at] + dt * s / 100, t);
        // Snapping within half a percent gives the bar its exact target before the next one
        // starts.
        if (m_displayed[at] >= t - 0.005) {
            m_displayed[at] = t;
            ++m_buildIndex;
        }
        break;
    }
    case Phase::hold:
        // The limit is drawn again on each update, so the hold lasts at least 1.2 seconds and ends
        // at the latest on the first update past 2.4.
        if (m_timer > m_random.uniform(1.2, 2.4)) {
            m_phase = Phase::clearing;
            m_timer = 0;
        }
        break;
    case Phase::clearing: {
        bool drained = true;
        for (double& h : m_displayed) {
            // The bars fall at the same speed, so the tallest sets the length: 0.98 takes about
            // 0.7 seconds.
            h = std::max(h - 1.4 * dt, 0.0);
            drained = drained && h <= 0.01;
        }
        // Starting the cycle also zeroes the traces that still counted as drained.
        if (drained)
            newCycle();
        break;
    }
    }
}

void CascadeBarsWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool inv = DrawUtil::isInvolved(kind(), c);
    double inset = 12;
    // The title goes up before the bars are fitted, so the very first frame
    // still shows the initial title.
    if (c.showTitle) {
        std::string_view text = inv ? DrawUtil::cachedTitle(m_involvedTitle, m_title, " — ", c.statusPhrase) : m_title;
        DrawUtil::label(
            canvas, text, { r.minX() + 8, r.maxY() - 18, r.width - 16, 16 }, c.theme, c.isPreview ? 11 : 14);
        inset = 24;
    }
    gfx::Rect plot = r.inset(12, inset);
    // The first draw forces a full reset, which also picks a title; later draws only adjust the
    // columns.
    syncColumns(plot.width, m_displayed.empty());

    const ThemePalette& theme = c.theme;
    double colW = plot.width / m_columnCount;
    double y0 = plot.minY() + 16;
    // A panel too short for its labels shows empty bars rather than bars
    // hanging below the baseline.
    double fullH = std::max(plot.height - 28, 0.0);

    m_path.clear();
    m_path.moveTo({ plot.minX(), y0 });
    m_path.lineTo({ plot.maxX(), y0 });
    canvas.setStrokeColor(theme.mutedText.withAlpha(0.25));
    canvas.stroke(m_path);

    double bw = 0.55 * colW;
    gfx::Font font = DrawUtil::labelFont(theme, c.isPreview ? 10 : 12);
    int n = m_columnCount;
    int affected = ((c.effects.affectedBarIndex % n) + n) % n;
    for (int i = 0; i < n; ++i) {
        auto at = static_cast<std::size_t>(i);
        double cx = plot.minX() + (i + 0.5) * colW;
        gfx::Color color = theme.primary;
        // The bar being filled keeps its accent colour even when it is also the story's bar.
        if (i == m_buildIndex && m_phase == Phase::building)
            color = theme.accent;
        else if (inv && i == affected)
            color = theme.warning;
        m_path.clear();
        m_path.appendRoundedRect({ cx - bw / 2, y0, bw, m_displayed[at] * fullH }, 2, 2);
        canvas.setFillColor(color.withAlpha(1));
        canvas.fill(m_path);

        char digits[8];
        auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int>(m_displayed[at] * 100)).ptr;
        // to_chars writes no terminating zero, so the length comes from the pointer it returns.
        std::string_view label(digits, static_cast<std::size_t>(end - digits));
        gfx::Size size = canvas.measureText(label, font);
        canvas.drawText(label, gfx::Point { cx - size.width / 2, y0 - size.height - 2 }, font, theme.text);
    }
}

} // namespace glimmer
