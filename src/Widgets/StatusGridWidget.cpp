/*
 * Keeps a grid of labelled cells and changes a few of them at intervals. update and draw both fill
 * the grid first if it is empty, so either may be called first. Once enough time has built up,
 * update picks cells at random and relights or relabels them according to the story beat. A fault
 * is stored only as the cell's label: draw recognises the word and colours the pill, and a later
 * relabelling clears it.
 */
#include "Widgets/StatusGridWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <optional>

namespace glimmer {

std::string_view StatusGridWidget::title(NodeLabelMode mode)
{
    switch (mode) {
    case NodeLabelMode::nodeCodes:
        return "NODE GRID";
    case NodeLabelMode::irq:
        return "IRQ MAP";
    case NodeLabelMode::hexAddr:
        return "ADDR MAP";
    case NodeLabelMode::vector:
        return "VECTOR TABLE";
    case NodeLabelMode::port:
        return "I/O PORTS";
    case NodeLabelMode::page:
        return "PAGE TABLE";
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets
    // compilers warn when a new mode is left out.
    return "NODE GRID";
}

std::string_view StatusGridWidget::faultWord(NodeLabelMode mode)
{
    switch (mode) {
    case NodeLabelMode::nodeCodes:
        return "ERR";
    case NodeLabelMode::irq:
        return "IRQ!!";
    case NodeLabelMode::hexAddr:
        return "----";
    case NodeLabelMode::vector:
        return "NMI!";
    case NodeLabelMode::port:
        return "BUSY";
    case NodeLabelMode::page:
        return "PF!";
    }
    return "ERR";
}

StatusGridWidget::StatusGridWidget(RandomSource& random)
    : m_random(random)
{
}

void StatusGridWidget::setCells(NodeLabelMode mode, const std::vector<Cell>& cells)
{
    m_mode = mode;
    m_cells = cells;
}

void StatusGridWidget::makeCellsIfNeeded()
{
    if (!m_cells.empty())
        return;
    // One mode is drawn for the whole grid and kept, since later relabelling, the title and the
    // fault word all depend on it.
    m_mode = allNodeLabelModes[m_random.below(allNodeLabelModes.size())];
    m_cells.resize(cellCount);
    for (int i = 0; i < cellCount; ++i) {
        auto& cell = m_cells[static_cast<std::size_t>(i)];
        cell.label = label(m_mode, i, m_random);
        cell.lit = m_random.coin();
    }
}

// Picks may repeat, so a round can change fewer cells than it has picks. The grid must not be
// empty here; update fills it first.
std::size_t StatusGridWidget::randomCell() { return static_cast<std::size_t>(m_random.below(m_cells.size())); }

void StatusGridWidget::update(double d, const RenderContext& c)
{
    makeCellsIfNeeded();
    m_tick += d;
    // A story that does not involve this panel counts as no beat, which gives the slow interval
    // and the plain flicker.
    std::optional<ScenarioBeat> beat = DrawUtil::isInvolved(kind(), c) ? c.scenarioBeat : std::nullopt;
    double interval = beat == ScenarioBeat::peak ? 0.18 : 0.48;
    if (!(m_tick > interval))
        return;
    // Starting again from zero drops any excess, so one long step causes one round of changes, not
    // several.
    m_tick = 0;

    std::size_t n = m_cells.size();
    if (beat == ScenarioBeat::resolution || beat == ScenarioBeat::clear) {
        auto k = 2 + m_random.uniformInt(0, 3);
        for (int j = 0; j < k; ++j) {
            std::size_t i = randomCell();
            // Clear turns each picked cell on, while resolution leaves it to chance. Both write a
            // new label, which is how fault words left by a peak go away.
            m_cells[i].lit = beat == ScenarioBeat::clear ? true : m_random.coin();
            m_cells[i].label = label(m_mode, static_cast<int>(i), m_random);
        }
    } else if (beat == ScenarioBeat::peak) {
        // A full grid of 20 gets 5 to 10 picks. The fixed bounds serve shorter lists from
        // setCells: 6 cells get 3 or 4.
        auto hi = static_cast<std::int64_t>(n < 9 ? 4 : n / 2);
        auto lo = static_cast<std::int64_t>(n < 13 ? 3 : n / 4);
        auto k = hi >= lo ? m_random.uniformInt(lo, hi) : 0;
        for (std::int64_t j = 0; j < k; ++j) {
            std::size_t i = randomCell();
            m_cells[i].lit = true;
            if (m_random.coin())
                m_cells[i].label = faultWord(m_mode);
        }
    } else {
        auto k = 2 + m_random.uniformInt(0, 2);
        for (int j = 0; j < k; ++j) {
            std::size_t i = randomCell();
            // A cell picked twice in one round flips back to where it was.
            m_cells[i].lit = !m_cells[i].lit;
            if (m_random.coin())
                m_cells[i].label = label(m_mode, static_cast<int>(i), m_random);
        }
    }
}

void StatusGridWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    makeCellsIfNeeded();
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    const ThemePalette& theme = c.theme;
    gfx::Rect area = r.inset(6, 10);
    if (c.showTitle) {
        std::string_view text = DrawUtil::involvedTitle(m_title, kind(), c, title(m_mode), title(m_mode), " — ");
        DrawUtil::drawTitle(canvas, text, r, c, std::nullopt, { .inset = 6 });
        area = r.inset(6, 20);
    }
    double cw = area.width / columns;
    // The quarter stands for the four rows and has to change together with that constant.
    double ch = area.height * 0.25;

    bool codes = m_mode == NodeLabelMode::nodeCodes;
    double size = c.isPreview ? (codes ? 12 : 10) : (codes ? 14 : 12);
    gfx::Font font = DrawUtil::labelFont(theme, std::max(size, 8.0));
    // Caps stay inside a pill no taller than the size; wider labels step
    // down to the pill's width below.
    font.size = std::max(std::min(font.size, ch - 2), minLabelSize);
    std::string_view fault = faultWord(m_mode);
    gfx::Color brightText = DrawUtil::drawColor(theme.background);
    gfx::Color dimText = DrawUtil::drawColor(theme.mutedText);

    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            auto index = static_cast<std::size_t>(columns * j + i);
            // setCells may supply a short list; the places it does not reach stay blank.
            if (index >= m_cells.size())
                continue;
            const Cell& cell = m_cells[index];
            // y grows upward, so rows are counted down from maxY to put row 0 on top. A column 40
            // points wide gives a 38 point pill, with 2 points between neighbours.
            gfx::Rect pill { area.minX() + i * cw + 1, area.maxY() - (j + 1) * ch + 1, cw - 2, ch - 2 };
            // ERR marks a fault in every mode, beside the mode's own word, and a fault's colour
            // outranks the lit one.
            bool faulted = cell.label == fault || cell.label == "ERR";
            gfx::Color fill = faulted ? theme.danger.withAlpha(0.85)
                : cell.lit            ? theme.primary.withAlpha(0.85)
                                      : theme.mutedText.withAlpha(0.25);
            m_path.clear();
            m_path.appendRoundedRect(pill, 2, 2);
            canvas.setFillColor(fill);
            canvas.fill(m_path);

            const FittedText::Fit& fit
                = m_labelFits[index].fit(canvas, cell.label, font, pill.width - 2 * labelPadding, minLabelSize);
            gfx::Point at { pill.midX() - fit.extent.width / 2, pill.midY() - fit.extent.height / 2 };
            gfx::Color ink = faulted || cell.lit ? brightText : dimText;
            if (fit.fits) {
                canvas.drawText(cell.label, at, fit.font, ink);
            } else {
                // The saved state ends with this block, so the clip does not reach the next pill.
                gfx::CanvasStateSaver saved(canvas);
                canvas.clipToRect(pill);
                canvas.drawText(cell.label, at, fit.font, ink);
            }
        }
    }
}

} // namespace glimmer
