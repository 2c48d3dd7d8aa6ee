/*
 * Steps a column of lamps on a timer and paints them as numbered pills. `update` adds up time and,
 * once the interval has passed, changes the lamps in a way that depends on the story's beat, then
 * perhaps renumbers one. `draw` reads the lamps and labels without changing them.
 */
#include "Widgets/LCARSRailWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace glimmer {

LCARSRailWidget::LCARSRailWidget(RandomSource& random)
    : m_random(random)
{
    for (std::size_t i = 0; i < lampCount; ++i)
        setLabel(i, static_cast<std::uint64_t>(m_random.uniformInt(10, 99)));
}

void LCARSRailWidget::setLamps(const std::array<bool, lampCount>& lit, double tick)
{
    m_lit = lit;
    m_tick = tick;
}

void LCARSRailWidget::setLabel(std::size_t i, std::uint64_t number)
{
    // The largest 64-bit number has 20 digits, so it fits; a failed conversion would leave an
    // empty label, which `draw` skips.
    char digits[24];
    auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), number);
    m_labels[i].assign(digits, ec == std::errc {} ? end : digits);
}

void LCARSRailWidget::update(double d, const RenderContext& c)
{
    m_tick += d;
    // Dropping the beat for uninvolved panels sends them to the single-lamp blink below.
    std::optional<ScenarioBeat> beat = DrawUtil::isInvolved(kind(), c) ? c.scenarioBeat : std::nullopt;
    double interval = beat == ScenarioBeat::peak ? 0.2 : 0.55; // seconds
    if (!(m_tick > interval))
        return;
    m_tick = 0;

    if (beat == ScenarioBeat::resolution) {
        // The lamps fill from the top as the repair goes on.
        double progress = std::isfinite(c.scenarioProgress) ? std::clamp(c.scenarioProgress, 0.0, 1.0) : 0.0;
        // Rounds down, so a lamp lights only when its full eighth is done: progress 0.6 gives 4.8,
        // which lights lamps 0 to 3.
        auto k = static_cast<std::size_t>(std::floor(static_cast<double>(lampCount) * progress));
        for (std::size_t i = 0; i < lampCount; ++i)
            m_lit[i] = i < k;
    } else if (beat == ScenarioBeat::peak) {
        for (auto& lamp : m_lit)
            lamp = !m_random.coin();
    } else {
        std::size_t i = static_cast<std::size_t>(m_random.below(lampCount));
        m_lit[i] = !m_lit[i];
    }

    // Has to stay last, because it leaves the function; the toss decides whether this step also
    // renumbers a lamp.
    if (m_random.coin())
        return;
    std::size_t i = static_cast<std::size_t>(m_random.below(lampCount));
    setLabel(i, 10 + m_random.below(90));
}

void LCARSRailWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    const ThemePalette& theme = c.theme;
    const double n = static_cast<double>(lampCount);
    double h = (r.height - 4 * (n + 1)) / n;
    // Centres a 14-point label band: a height of 276 gives 30-point lamps and an inset of 8. Lamps
    // under 14 points get no inset.
    double d = std::max((h - 14) / 2, 0.0);
    bool critical = DrawUtil::panelUrgency(kind(), c) == UrgencyLevel::critical;
    const gfx::Color cycle[] = { theme.primary, theme.secondary, theme.accent, theme.warning };
    double labelSize = c.isPreview ? 10 : 12;

    for (std::size_t i = 0; i < lampCount; ++i) {
        // Nine 4-point gaps share the height with the lamps: one above the
        // top lamp, one below the bottom one, and seven between.
        gfx::Rect lamp { r.minX() + 4, r.maxY() - static_cast<double>(i + 1) * (h + 4), r.width - 8, h };
        gfx::Color colour = critical ? theme.danger : cycle[i % 4];
        m_path.clear();
        m_path.appendRoundedRect(lamp, h / 2, h / 2);
        canvas.setFillColor(colour.withAlpha(m_lit[i] ? 1 : 0.35));
        canvas.fill(m_path);
        if (!m_labels[i].empty())
            DrawUtil::label(canvas, m_labels[i], lamp.inset(8, d), theme, labelSize, theme.background);
    }
}

} // namespace glimmer
