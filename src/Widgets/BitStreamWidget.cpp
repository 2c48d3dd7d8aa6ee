#include "Widgets/BitStreamWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "BIT STREAM";
    constexpr std::string_view titlePrefix = "BUS";
    constexpr std::size_t largestGrid = std::size_t { BitStreamWidget::maxRows } * BitStreamWidget::maxColumns;

    int fitCount(double length, double cell, int lo, int hi)
    {
        double n = std::floor(length / cell);
        // A length that is not a number lands on the minimum.
        if (!(n >= lo))
            return lo;
        return static_cast<int>(std::min(n, double(hi)));
    }
}

BitStreamWidget::BitStreamWidget(RandomSource& random)
    : m_random(random)
{
    // Room for the largest grid up front, so refits never reallocate.
    m_bits.reserve(largestGrid);
    m_scratch.reserve(largestGrid);
}

bool BitStreamWidget::isHot(int row, int column, double time)
{
    auto step = static_cast<long long>(std::floor(5 * time));
    return ((row + column + step) % 7 + 7) % 7 == 0;
}

void BitStreamWidget::setBits(const std::vector<std::vector<bool>>& bits)
{
    m_rows = static_cast<int>(bits.size());
    m_columns = bits.empty() ? 0 : static_cast<int>(bits.front().size());
    m_bits.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns), 0);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns && j < static_cast<int>(bits[static_cast<std::size_t>(i)].size()); ++j)
            m_bits[index(i, j)] = bits[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ? 1 : 0;
}

void BitStreamWidget::syncGrid(const gfx::Rect& plot, double cell)
{
    int cols = fitCount(plot.width, cell, minColumns, maxColumns);
    int rows = fitCount(plot.height, cell, minRows, maxRows);
    if (m_rows == rows && m_columns == cols && std::abs(plot.width - m_lastPlot.width) <= 4
        && std::abs(plot.height - m_lastPlot.height) <= 4)
        return;
    m_lastPlot = { plot.width, plot.height };
    // The old bits stay where they were, top-left; new cells start at random.
    m_scratch.clear();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m_scratch.push_back(i < m_rows && j < m_columns ? m_bits[index(i, j)] : (m_random.coin() ? 1 : 0));
    m_bits.swap(m_scratch);
    m_rows = rows;
    m_columns = cols;
}

void BitStreamWidget::update(double dt, const RenderContext& c)
{
    bool inv = DrawUtil::isInvolved(kind(), c);
    bool peak = inv && c.scenarioBeat == ScenarioBeat::peak;
    m_flipTimer += dt;
    if (m_flipTimer < (peak ? 0.08 : 0.18))
        return;
    m_flipTimer = 0;
    if (m_bits.empty())
        return;
    // The same bit may come up twice in one batch and flip back.
    for (int k = 0; k < (inv ? 6 : 3); ++k) {
        auto i = static_cast<int>(m_random.below(static_cast<std::uint64_t>(m_rows)));
        auto j = static_cast<int>(m_random.below(static_cast<std::uint64_t>(m_columns)));
        m_bits[index(i, j)] ^= 1;
    }
}

void BitStreamWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool inv = DrawUtil::isInvolved(kind(), c);
    double inset = 10;
    if (c.showTitle) {
        std::string_view text = inv ? DrawUtil::cachedTitle(m_title, titlePrefix, " — ", c.statusPhrase) : ambientTitle;
        DrawUtil::label(
            canvas, text, { r.minX() + 8, r.maxY() - 18, r.width - 16, 16 }, c.theme, c.isPreview ? 11 : 14);
        inset = 22;
    }
    gfx::Rect plot = r.inset(10, inset);
    if (plot.width <= 20 || plot.height <= 20)
        return;
    double cell = std::clamp(std::min(plot.height / 6, plot.width / 12), 10.0, 18.0);
    syncGrid(plot, cell);
    if (m_rows == 0 || m_columns == 0)
        return;

    const ThemePalette& theme = c.theme;
    double cw = plot.width / m_columns, ch = plot.height / m_rows;
    double s = std::min(cw, ch);
    double pad = std::clamp(0.12 * s, 1.0, 2.5);
    double glyph = std::max(std::min(0.55 * s, c.isPreview ? 10.0 : 12.0), 8.0);
    gfx::Font font = DrawUtil::labelFont(theme, glyph);

    // Cells never overlap, so each colour's cells go out as one fill, ahead
    // of the glyphs.
    m_hot.clear();
    m_set.clear();
    m_clear.clear();
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            gfx::Rect cellRect { plot.minX() + j * cw + pad / 2, plot.maxY() - (i + 1) * ch + pad / 2, cw - pad,
                ch - pad };
            bool set = bit(i, j);
            gfx::Path& path = !set ? m_clear : inv && isHot(i, j, c.time) ? m_hot : m_set;
            path.appendRoundedRect(cellRect, 1.5, 1.5);
        }
    }
    auto fill = [&](const gfx::Path& cells, gfx::Color color) {
        if (cells.isEmpty())
            return;
        canvas.setFillColor(color);
        canvas.fill(cells);
    };
    fill(m_hot, theme.danger.withAlpha(0.85));
    fill(m_set, theme.primary.withAlpha(0.75));
    fill(m_clear, theme.mutedText.withAlpha(0.12));

    gfx::Size one = canvas.measureText("1", font), zero = canvas.measureText("0", font);
    gfx::Color oneColor = theme.background.withAlpha(0.9), hotColor = theme.background,
               zeroColor = theme.mutedText.withAlpha(0.45);
    for (int i = 0; i < m_rows; ++i) {
        double midY = plot.maxY() - (i + 0.5) * ch;
        for (int j = 0; j < m_columns; ++j) {
            double midX = plot.minX() + (j + 0.5) * cw;
            if (bit(i, j)) {
                gfx::Color color = inv && isHot(i, j, c.time) ? hotColor : oneColor;
                canvas.drawText("1", gfx::Point { midX - one.width / 2, midY - one.height / 2 }, font, color);
            } else {
                canvas.drawText("0", gfx::Point { midX - zero.width / 2, midY - zero.height / 2 }, font, zeroColor);
            }
        }
    }
}

} // namespace glimmer
