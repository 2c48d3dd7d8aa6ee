/*
 * Keeps a flat grid of bits, flips a few at random on a timer, and draws each as a tinted cell
 * with its digit. Drawing chooses the cell size from the plot and refits the grid before reading
 * it, so the grid gets its size there unless bits were set directly, and updates flip nothing
 * while it is empty. The row and column counts define how the flat store is indexed, so they have
 * to change together with it. Cells and glyphs are first collected by colour and then sent to the
 * canvas in batches.
 */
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
    m_cells.reserve(largestGrid);
    m_cellColour.reserve(largestGrid);
    m_ones.reserve(largestGrid);
    m_hotOnes.reserve(largestGrid);
    m_zeros.reserve(largestGrid);
}

bool BitStreamWidget::isHot(int row, int column, double time)
{
    auto step = static_cast<long long>(std::floor(5 * time));
    // Cells whose row and column add up to the same number form a diagonal, and every seventh one
    // is hot. In row 0 column 7 is hot at time 0 and column 6 once the step reaches 1, so the
    // lights move left. Adding 7 keeps negative sums in range.
    return ((row + column + step) % 7 + 7) % 7 == 0;
}

void BitStreamWidget::setBits(const std::vector<std::vector<bool>>& bits)
{
    m_rows = static_cast<int>(bits.size());
    m_columns = bits.empty() ? 0 : static_cast<int>(bits.front().size());
    // The first row sets the width: shorter rows are filled up with zeros and longer ones are cut.
    // The counts must be set before this, as index() multiplies by the column count.
    m_bits.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns), 0);
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns && j < static_cast<int>(bits[static_cast<std::size_t>(i)].size()); ++j)
            m_bits[index(i, j)] = bits[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ? 1 : 0;
}

void BitStreamWidget::syncGrid(const gfx::Rect& plot, double cell)
{
    int cols = fitCount(plot.width, cell, minColumns, maxColumns);
    int rows = fitCount(plot.height, cell, minRows, maxRows);
    // Resizes of up to 4 points are ignored while the counts still match.
    if (m_rows == rows && m_columns == cols && std::abs(plot.width - m_lastPlot.width) <= 4
        && std::abs(plot.height - m_lastPlot.height) <= 4)
        return;
    m_lastPlot = { plot.width, plot.height };
    // The old bits stay where they were, top-left; new cells start at random.
    m_scratch.clear();
    // index() still has to use the old column count here, so the counts are updated only after the
    // copy and the swap.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m_scratch.push_back(i < m_rows && j < m_columns ? m_bits[index(i, j)] : (m_random.coin() ? 1 : 0));
    // Swapping keeps both buffers' storage for the next refit.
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
    // Resetting to zero drops any excess, so a long frame causes one batch of flips, not several.
    m_flipTimer = 0;
    if (m_bits.empty())
        return;
    // The same bit may come up twice in one batch and flip back.
    for (int k = 0; k < (inv ? 6 : 3); ++k) {
        auto i = static_cast<int>(m_random.below(static_cast<std::uint64_t>(m_rows)));
        auto j = static_cast<int>(m_random.below(static_cast<std::uint64_t>(m_columns)));
        // The empty check above guarantees at least one row and column to pick from.
        m_bits[index(i, j)] ^= 1;
    }
}

void BitStreamWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool inv = DrawUtil::isInvolved(kind(), c);
    double inset = 10;
    if (c.showTitle) {
        std::string_view text = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix, " — ");
        DrawUtil::drawTitle(canvas, text, r, c);
        inset = 22;
    }
    gfx::Rect plot = r.inset(10, inset);
    if (plot.width <= 20 || plot.height <= 20)
        return;
    // Aims at six rows or twelve columns, whichever gives the smaller cell, within 10 to 18
    // points. A plot of 300 by 120 gives min(20, 25) = 20, held to 18, and so 16 columns and 6
    // rows.
    double cell = std::clamp(std::min(plot.height / 6, plot.width / 12), 10.0, 18.0);
    syncGrid(plot, cell);
    if (m_rows == 0 || m_columns == 0)
        return;

    const ThemePalette& theme = c.theme;
    // The whole cells are stretched to use up the remainder: in that example they become 18.75 by
    // 20.
    double cw = plot.width / m_columns, ch = plot.height / m_rows;
    double s = std::min(cw, ch);
    double pad = std::clamp(0.12 * s, 1.0, 2.5);
    double glyph = std::max(std::min(0.55 * s, c.isPreview ? 10.0 : 12.0), 8.0);
    gfx::Font font = DrawUtil::labelFont(theme, glyph);

    // Cells never overlap, so the cells of each colour go out together, ahead
    // of the glyphs; the canvas may keep the grid's shapes between frames.
    enum : std::uint8_t { hot, set, clear };
    gfx::Size one = canvas.measureText("1", font), zero = canvas.measureText("0", font);
    m_cells.clear();
    m_cellColour.clear();
    m_ones.clear();
    m_hotOnes.clear();
    m_zeros.clear();
    for (int i = 0; i < m_rows; ++i) {
        // y grows upwards, so row 0 is measured down from the top edge.
        double midY = plot.maxY() - (i + 0.5) * ch;
        for (int j = 0; j < m_columns; ++j) {
            // Half the padding goes on each side, which leaves a gap between neighbours.
            m_cells.push_back(
                { plot.minX() + j * cw + pad / 2, plot.maxY() - (i + 1) * ch + pad / 2, cw - pad, ch - pad });
            double midX = plot.minX() + (j + 0.5) * cw;
            if (!bit(i, j)) {
                m_cellColour.push_back(clear);
                m_zeros.push_back({ midX - zero.width / 2, midY - zero.height / 2 });
            } else if (inv && isHot(i, j, c.time)) {
                m_cellColour.push_back(hot);
                m_hotOnes.push_back({ midX - one.width / 2, midY - one.height / 2 });
            } else {
                m_cellColour.push_back(set);
                m_ones.push_back({ midX - one.width / 2, midY - one.height / 2 });
            }
        }
    }
    // The order must match the enum above, whose values are stored as indices into this table.
    const gfx::Color colours[] { theme.danger.withAlpha(0.85), theme.primary.withAlpha(0.75),
        theme.mutedText.withAlpha(0.12) };
    canvas.fillCells(m_cells, 1.5, m_cellColour, colours);

    canvas.drawTextAtPoints("1", m_ones, font, theme.background.withAlpha(0.9));
    canvas.drawTextAtPoints("1", m_hotOnes, font, theme.background);
    canvas.drawTextAtPoints("0", m_zeros, font, theme.mutedText.withAlpha(0.45));
}

} // namespace glimmer
