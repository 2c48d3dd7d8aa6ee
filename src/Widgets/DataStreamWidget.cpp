/*
 * Keeps columns of random numbers and scrolls them down the panel. The lines, offsets and speeds
 * live in three parallel vectors indexed by column, which must keep equal lengths. Drawing decides
 * how many columns fit and adds or drops them, while updating moves the offsets and puts a new
 * number on top each time a column has travelled one line. Either may come first: an update that
 * finds no columns makes the default number, and the next draw corrects it.
 */
#include "Widgets/DataStreamWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "DATASTREAM";
    constexpr std::string_view titlePrefix = "DATASTREAM — ";
}

DataStreamWidget::DataStreamWidget(RandomSource& random)
    : m_random(random)
{
    // Room for the widest panel up front, so resizes never move the columns
    // and scrolling never reallocates.
    m_cols.reserve(maxColumns);
    m_scroll.reserve(maxColumns);
    m_speeds.reserve(maxColumns);
}

// Counts n columns with n - 1 gaps of 10 points between them, which is why 10 is added to the plot
// as well. A plot of 284 with columns of 48 gives 294 / 58, so five columns, taking up 280.
int DataStreamWidget::columnCount(double plotWidth, double colWidth)
{
    if (!(colWidth > 0))
        return minColumns;
    double n = std::floor((plotWidth + 10) / (colWidth + 10));
    // Written so that a width that is not a number lands on the minimum.
    if (!(n >= minColumns))
        return minColumns;
    // The cap is applied before the cast, as converting a double too large for an int is
    // undefined.
    return static_cast<int>(std::min(n, double(maxColumns)));
}

// Each line down loses 0.045: age 10 gives 0.55, and from age 18 on, where the formula would give
// 0.19, the floor of 0.2 holds.
double DataStreamWidget::lineAlpha(std::size_t age) { return std::max(1 - 0.045 * static_cast<double>(age), 0.2); }

void DataStreamWidget::newLine(std::string& out)
{
    // Six or seven characters: within the string's own storage, so a new
    // line never allocates.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%0.4f", m_random.uniform(0, 10));
    // A failed format returns a negative count, which becomes an empty line, and the upper bound
    // keeps the read inside the buffer.
    out.assign(text, static_cast<std::size_t>(std::clamp(n, 0, 15)));
}

// Pushes to all three vectors together so that they stay the same length. The speed is drawn
// straight after the column's own lines, unlike the first fill in update.
void DataStreamWidget::appendFreshColumn()
{
    auto& lines = m_cols.emplace_back();
    lines.reserve(maxLines + 1);
    lines.resize(freshLines);
    for (auto& line : lines)
        newLine(line);
    m_scroll.push_back(0);
    m_speeds.push_back(m_random.uniform(22, 38));
}

void DataStreamWidget::syncColumns(double plotWidth, double colWidth)
{
    int n = columnCount(plotWidth, colWidth);
    // The width is compared with the one last acted on, which an early return leaves alone, so
    // small changes add up: from 300, a step to 305 is ignored but the next to 309 is not.
    if (n == m_colCount && std::abs(plotWidth - m_lastPlotW) <= 8)
        return;
    m_lastPlotW = plotWidth;
    auto count = static_cast<std::size_t>(n);
    // Counted from the columns there are: a draw may come before the first
    // update has made any.
    if (m_cols.size() < count) {
        while (m_cols.size() < count)
            appendFreshColumn();
    } else {
        // Columns are dropped from the right end. One that comes back later starts over with new
        // numbers, while those that stayed keep their lines and offsets.
        m_cols.resize(std::min(m_cols.size(), count));
        m_scroll.resize(m_cols.size());
        m_speeds.resize(m_cols.size());
    }
    m_colCount = n;
}

void DataStreamWidget::update(double delta, const RenderContext& c)
{
    if (m_cols.empty()) {
        // All lines first, then the offsets, then the speeds.
        for (int k = 0; k < m_colCount; ++k) {
            auto& lines = m_cols.emplace_back();
            lines.reserve(maxLines + 1);
            lines.resize(freshLines);
            for (auto& line : lines)
                newLine(line);
        }
        m_scroll.assign(m_cols.size(), 0);
        for (std::size_t k = 0; k < m_cols.size(); ++k)
            m_speeds.push_back(m_random.uniform(22, 38));
    }
    bool involved = DrawUtil::isInvolved(kind(), c);
    // Being involved implies that a beat is present, so the dereference holds. A column at 30
    // points per second moves at 37.5 when involved and at 51 at the peak.
    double m = involved && *c.scenarioBeat == ScenarioBeat::peak ? 1.7 : involved ? 1.25 : 1.0;
    for (std::size_t k = 0; k < m_cols.size(); ++k) {
        m_scroll[k] += m_speeds[k] * delta * m;
        // A long delta can cover several lines, so this loops: 64.6 points add four lines and
        // leave an offset of 0.6.
        while (m_scroll[k] >= lineHeight) {
            m_scroll[k] -= lineHeight;
            auto& lines = m_cols[k];
            // The oldest line's storage becomes the newest line: no
            // allocation, and the column never exceeds 50.
            if (lines.size() >= maxLines) {
                lines.resize(maxLines);
                std::rotate(lines.begin(), lines.end() - 1, lines.end());
            } else {
                lines.insert(lines.begin(), std::string());
            }
            newLine(lines.front());
        }
    }
}

void DataStreamWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    const ThemePalette& t = c.theme;
    gfx::Rect r = in.standardized();
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c, std::nullopt, { .maxWidth = 140 });
    }

    gfx::Font font = gfx::Font::monospacedDigit(c.isPreview ? 10 : 12);
    gfx::Size extent = canvas.measureText("0.0000", font);
    double top = c.showTitle ? r.maxY() - 26 : r.maxY() - 6;
    double bottom = r.minY() + 6;
    // A column is a sixth of the plot and at least 48 points, but the text's width plus 8 has the
    // last word, so wide panels gain columns rather than wider ones.
    double colWidth = std::min(std::max((r.width - 16) / 6, 48.0), extent.width + 8);
    syncColumns(r.width - 16, colWidth);

    std::size_t count = std::min(static_cast<std::size_t>(m_colCount), m_cols.size());
    for (std::size_t k = 0; k < count; ++k) {
        double x = r.minX() + 8 + static_cast<double>(k) * (colWidth + 10);
        gfx::CanvasStateSaver saver(canvas);
        canvas.clipToRect({ x, bottom, colWidth, top - bottom });
        gfx::Color color = k % 2 == 0 ? t.primary : t.secondary;
        // When an offset wraps, it drops by one line height just as every older line moves one
        // place down the list, so the two cancel out and the motion looks continuous.
        double y = top - m_scroll[k];
        const auto& lines = m_cols[k];
        for (std::size_t j = 0; j < lines.size(); ++j) {
            canvas.drawText(lines[j], gfx::Point { x, y - extent.height }, font, color.withAlpha(lineAlpha(j)));
            y -= lineHeight;
            if (y < bottom - lineHeight)
                break;
        }
    }
}

} // namespace glimmer
