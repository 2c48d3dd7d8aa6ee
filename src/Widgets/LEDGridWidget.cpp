/*
 * Animates a grid of lamps through one of several patterns. `ensureGrid`, called from `draw`,
 * sizes the grid to the panel and allots `m_lit`, so until a first draw the pattern steps in
 * `update` have no lamps to change. After that `update` moves the step counter, lets
 * `applyPattern` rewrite `m_lit` when the clock crosses a tick, and adds flicker and story effects
 * on top. `draw` then turns `m_lit` into lists of rectangles and colour indexes.
 */
#include "Widgets/LEDGridWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace glimmer {

namespace {
    constexpr std::string_view patternNames[] { "rowSweep", "columnMarch", "cascade", "bankPulse", "ripple" };

    // Integer part, as a double so that no clock value is out of range.
    bool crossedTick(double time, double delta, double interval)
    {
        // True when a whole interval ended within this frame: at time 0.40 with a delta of 0.05
        // and an interval of 0.18, the count goes from 1 to 2.
        return std::trunc(time / interval) != std::trunc((time - delta) / interval);
    }

    gfx::Rect grown(const gfx::Rect& r, double d) { return { r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d }; }
}

// The enum's number is the index, so the names have to stay in the enum's order.
std::string_view LEDGridWidget::toString(Pattern p) { return patternNames[static_cast<int>(p)]; }

std::optional<LEDGridWidget::Pattern> LEDGridWidget::patternFromString(std::string_view s)
{
    for (Pattern p : allPatterns)
        if (toString(p) == s)
            return p;
    return std::nullopt;
}

LEDGridWidget::LEDGridWidget(RandomSource& random)
    : m_random(random)
{
    // Reserving for the largest grid up front means that neither a resize nor a draw has to
    // reallocate these lists.
    m_lit.reserve(maxCols * maxRows);
    for (auto* v : { &m_bezels, &m_lamps, &m_glows })
        v->reserve(maxCols * maxRows);
    for (auto* v : { &m_allBezel, &m_lampColour, &m_glowColour })
        v->reserve(maxCols * maxRows);
}

void LEDGridWidget::setState(Pattern pattern, std::int64_t step, const std::vector<std::uint8_t>& lit)
{
    m_pattern = pattern;
    m_step = step;
    // A list made for another grid size is ignored, though the pattern and step above still take
    // effect.
    if (lit.size() == m_lit.size())
        m_lit = lit;
}

void LEDGridWidget::ensureGrid(const gfx::Rect& panel)
{
    gfx::Rect r = panel.standardized();
    gfx::Rect inner = r.inset(10, 22);
    // A 300 by 200 panel leaves 280 by 156, so the cell is min(20, 19.5) = 19.5, which gives 14
    // columns, 8 rows and banks of 4. The inset is the same with or without a title, so showing
    // one does not change the counts.
    double cell = std::min(std::max(inner.width / 14, 8.0), std::max(inner.height / 8, 8.0));
    // Written so that sizes that are not numbers land on the minimum.
    auto fit = [](double n, int lo, int hi) { return n >= lo ? static_cast<int>(std::min(n, double(hi))) : lo; };
    int c = fit(std::floor(inner.width / cell), 8, maxCols);
    int rw = fit(std::floor(inner.height / cell), 4, maxRows);
    int bank = std::clamp(c / 3, 3, 6);
    gfx::Size size { r.width, r.height };
    // The size is compared as well as the counts, so a resize restarts the pattern even when the
    // grid keeps its shape.
    if (c == m_cols && rw == m_rows && size.width == m_lastSize.width && size.height == m_lastSize.height)
        return;
    m_cols = c;
    m_rows = rw;
    m_bankWidth = bank;
    m_lastSize = size;
    m_lit.assign(static_cast<std::size_t>(c * rw), 0);
    m_pattern = allPatterns[m_random.below(allPatterns.size())];
    m_patternTimer = 0;
    m_patternHold = m_random.uniform(3.5, 7);
    m_step = 0;
    m_title = titles[m_random.below(titles.size())];
    // Comes last because it reads the dimensions, pattern and step set above. Forcing it makes
    // `bankPulse` write the idle banks too.
    applyPattern(true);
}

void LEDGridWidget::applyPattern(bool force)
{
    if (m_lit.empty())
        return;
    const std::int64_t cols = m_cols, rows = m_rows, bankWidth = m_bankWidth, step = m_step;
    const auto count = static_cast<std::int64_t>(m_lit.size());
    switch (m_pattern) {
    case Pattern::rowSweep: {
        std::int64_t r = step % rows;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t row = i / cols;
            auto& lamp = m_lit[static_cast<std::size_t>(i)];
            // The row half a grid away is lit at random: with 8 rows at step 3, row 3 is solid and
            // row 7 is speckled.
            lamp = row == r ? 1 : row == (rows / 2 + r) % rows ? m_random.coin() : 0;
        }
        // Adds a few stray lamps, 7 draws for 112 lamps; the same lamp may be drawn twice.
        std::int64_t n = count < 33 ? 2 : count / 16;
        for (std::int64_t k = 0; k < n; ++k)
            m_lit[m_random.below(m_lit.size())] = 1;
        break;
    }
    case Pattern::columnMarch: {
        std::int64_t k = step % cols;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t col = i % cols;
            // The second column runs one bank ahead and wraps: with 14 columns and banks of 4,
            // step 12 lights columns 12 and 2.
            m_lit[static_cast<std::size_t>(i)] = col == k || col == (k + bankWidth) % cols;
        }
        break;
    }
    case Pattern::cascade: {
        // Row plus column names a diagonal. An 8 by 14 grid has sums 0 to 20 but a cycle of 22, so
        // at d = 21 only the second diagonal, sum 2, is lit.
        std::int64_t n = rows + cols, d = step % n;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t sum = i / cols + i % cols;
            m_lit[static_cast<std::size_t>(i)] = sum == d || sum == (d + 3) % n;
        }
        break;
    }
    case Pattern::bankPulse: {
        // Rounds up so that a partial bank counts: 14 columns in banks of 4 make 4 banks, the last
        // 2 columns wide.
        std::int64_t banks = std::max<std::int64_t>((cols + bankWidth - 1) / bankWidth, 1);
        // A bank stays active for two steps, first fully lit and then on alternate rows.
        std::int64_t active = (step / 2) % banks;
        bool even = step % 2 == 0;
        // Between resets the idle banks are left as they were, so a bank that was just active
        // keeps its lamps for a while.
        bool reset = force || step % 5 == 0;
        for (std::int64_t i = 0; i < count; ++i) {
            std::int64_t col = i % cols, row = i / cols;
            auto& lamp = m_lit[static_cast<std::size_t>(i)];
            if (col / bankWidth == active)
                lamp = even || row % 2 == 0;
            else if (reset)
                lamp = i % 7 == 0;
        }
        break;
    }
    case Pattern::ripple: {
        std::int64_t m = std::max<std::int64_t>(std::max(cols, rows), 2);
        std::int64_t e = step % m;
        for (std::int64_t i = 0; i < count; ++i) {
            // Counts steps along rows and columns from the centre, so the wave is a diamond two
            // lamps thick. The indexes are signed because these differences go below zero.
            std::int64_t d = std::llabs(i % cols - cols / 2) + std::llabs(i / cols - rows / 2);
            m_lit[static_cast<std::size_t>(i)] = d == e || d == e - 1;
        }
        break;
    }
    }
}

void LEDGridWidget::update(double delta, const RenderContext& c)
{
    bool involved = DrawUtil::isInvolved(kind(), c);
    double rate = 5;
    if (involved) {
        switch (*c.scenarioBeat) {
        case ScenarioBeat::rising:
            rate = 10;
            break;
        case ScenarioBeat::peak:
            rate = 14;
            break;
        case ScenarioBeat::resolution:
        case ScenarioBeat::clear:
            rate = 8;
            break;
        }
    }
    bool peak = involved && *c.scenarioBeat == ScenarioBeat::peak;

    m_patternTimer += delta;
    if (m_patternTimer >= m_patternHold) {
        m_patternTimer = 0;
        m_patternHold = m_random.uniform(3.5, 7);
        // Neither the step nor the lamps are reset here; the new pattern picks up the running
        // count at the next tick.
        m_pattern = allPatterns[m_random.below(allPatterns.size())];
    }
    // At least one step a frame; a long frame advances by as many as fit.
    double advance = std::trunc(rate * delta);
    // At rate 14 a half-second frame advances 7 steps. A product that is not a number, or is a
    // million or more, counts as one step, which keeps the cast in range.
    m_step += advance >= 1 && advance < 1e6 ? static_cast<std::int64_t>(advance) : 1;

    double interval = peak ? 0.08 : involved ? 0.12 : 0.18;
    // The counter moves on every update but the lamps are rewritten only on a tick, so a pattern
    // can skip steps between two pictures.
    if (crossedTick(c.time, delta, interval)) {
        applyPattern(false);
        if (!m_lit.empty() && m_random.coin()) {
            // Flips about one lamp in twenty, 5 of 112; a lamp drawn twice ends as it began.
            std::size_t n = m_lit.size() < 20 ? 1 : m_lit.size() / 20;
            for (std::size_t k = 0; k < n; ++k) {
                auto& lamp = m_lit[m_random.below(m_lit.size())];
                lamp = !lamp;
            }
        }
    }
    // Runs on every update, not just on ticks, and only switches lamps on. They stay lit until a
    // pattern or a random flip clears them.
    if (peak) {
        std::int64_t phase = m_step % 3;
        for (std::size_t i = 0; i < m_lit.size(); ++i)
            if (static_cast<std::int64_t>(i % 3) == phase)
                m_lit[i] = 1;
    }
}

void LEDGridWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    const ThemePalette& t = c.theme;
    gfx::Rect r = in.standardized();
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool involved = DrawUtil::isInvolved(kind(), c);
    double insetY = 10;
    if (c.showTitle) {
        std::string_view text = DrawUtil::involvedTitle(m_composedTitle, kind(), c, m_title, m_title, " — ");
        DrawUtil::drawTitle(canvas, text, r, c);
        insetY = 22;
    }
    // Has to run before the divisions below: it guarantees at least 8 columns and 4 rows, so
    // neither divisor is zero.
    ensureGrid(r);

    gfx::Rect inner = r.inset(10, insetY);
    double cw = inner.width / m_cols, ch = inner.height / m_rows;
    double pad = 0.14 * std::min(cw, ch);
    const gfx::Color colors[3] { DrawUtil::drawColor(t.warning, &t), DrawUtil::drawColor(t.success, &t),
        DrawUtil::drawColor(t.danger, &t) };
    gfx::Color off = DrawUtil::drawColor(t.panelFill.withAlpha(0.4), &t);
    gfx::Color bezel = DrawUtil::drawColor(t.background, &t);

    m_separators.clear();
    // Starts one bank in, so the left edge gets no line: 14 columns in banks of 4 are split at 4,
    // 8 and 12.
    for (int k = m_bankWidth; k < m_cols; k += m_bankWidth) {
        double x = inner.minX() + k * cw;
        m_separators.moveTo({ x, inner.minY() });
        m_separators.lineTo({ x, inner.maxY() });
    }
    m_separators.setLineWidth(1);
    canvas.setStrokeColor(bezel);
    canvas.stroke(m_separators);

    // Lamps are gathered by colour and filled in a few calls: lamps sit
    // 2 × pad apart and grow by at most 0.4 × pad, so nothing overlaps and
    // the picture is the one lamp-by-lamp filling gives.
    enum : std::uint8_t { offLamp, warningLamp, successLamp, dangerLamp };
    m_bezels.clear();
    m_lamps.clear();
    m_glows.clear();
    m_lampColour.clear();
    m_glowColour.clear();
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            auto i = static_cast<std::size_t>(row * m_cols + col);
            // Rows count down from `maxY`, so row 0 is at the top.
            gfx::Rect lamp { inner.minX() + col * cw + pad, inner.maxY() - (row + 1) * ch + pad, cw - 2 * pad,
                ch - 2 * pad };
            m_bezels.push_back(grown(lamp, 1));
            m_lamps.push_back(lamp);
            m_glows.push_back(grown(lamp, 0.4 * pad));
            if (i >= m_lit.size() || !m_lit[i]) {
                m_lampColour.push_back(offLamp);
                // An unlit lamp still needs a glow entry, because the colour lists are matched to
                // the rectangles by position.
                m_glowColour.push_back(gfx::Canvas::noColour);
                continue;
            }
            // In a story, every ninth diagonal turns to the danger colour and shifts with the
            // step. Otherwise every third bank uses the success colour: with banks of 4, columns 8
            // to 11.
            std::uint8_t tone = involved && (row + col + m_step) % 9 == 0 ? dangerLamp
                : (col / m_bankWidth) % 3 == 2                            ? successLamp
                                                                          : warningLamp;
            m_lampColour.push_back(tone);
            // The glow palette has no entry for unlit lamps, so its indexes sit one lower:
            // `warningLamp` is 1 here but 0 there.
            m_glowColour.push_back(static_cast<std::uint8_t>(tone - warningLamp));
        }
    }
    m_allBezel.assign(m_bezels.size(), 0);
    const gfx::Color bezels[] { bezel };
    const gfx::Color lamps[] { off, colors[0], colors[1], colors[2] };
    const gfx::Color glows[] { colors[0].withAlpha(0.45), colors[1].withAlpha(0.45), colors[2].withAlpha(0.45) };
    // The order matters: bezels reach a point beyond the lamps and have to lie beneath them, while
    // the translucent glows go over both.
    canvas.fillCells(m_bezels, 0, m_allBezel, bezels);
    canvas.fillCells(m_lamps, 0, m_lampColour, lamps);
    canvas.fillCells(m_glows, 0, m_glowColour, glows);
}

} // namespace glimmer
