/*
 * Eases a value towards a target that is picked afresh at random intervals, and shows it as an arc
 * with a percentage. `update` moves the value and asks `nextTarget` for a goal when the countdown
 * runs out. `draw` leaves the level alone and touches only its reused path, title and digits.
 */
#include "Widgets/GaugeWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "GAUGE";
}

GaugeWidget::GaugeWidget(RandomSource& random)
    : m_random(random)
{
}

void GaugeWidget::setLevel(double value, double target, double retarget)
{
    m_value = value;
    m_target = target;
    m_retarget = retarget;
}

double GaugeWidget::nextTarget(const RenderContext& c)
{
    // Returning here for uninvolved panels is what makes reading `*c.scenarioBeat` below valid.
    if (!DrawUtil::isInvolved(kind(), c))
        return m_random.uniform(0.3, 0.55);
    const ScenarioEffects& e = c.effects;
    if (c.scenarioCategory == ScenarioCategory::power)
        return e.powerLevel + m_random.uniform(-0.04, 0.04);
    if (c.scenarioCategory == ScenarioCategory::alert)
        return e.thermalStress;
    switch (*c.scenarioBeat) {
    case ScenarioBeat::rising:
        return 0.55 + 0.2 * e.alertDensity;
    case ScenarioBeat::peak:
        return std::max(e.thermalStress, 0.9 * e.alertDensity);
    case ScenarioBeat::resolution:
        return 0.3 + 0.5 * e.repairAmount;
    case ScenarioBeat::clear:
        break;
    }
    return 0.45;
}

void GaugeWidget::update(double d, const RenderContext& c)
{
    m_retarget -= d;
    if (m_retarget <= 0) {
        m_retarget = m_random.uniform(0.8, 1.6);
        // The random offset can push a power level past the dial: 0.99 + 0.04 is cut back to 1.
        m_target = std::clamp(nextTarget(c), 0.02, 1.0);
    }
    // Closes a share of the gap, about 2% in a sixtieth of a second. The cap at 1 makes a long
    // frame land on the target instead of overshooting it.
    m_value += (m_target - m_value) * std::min(1.2 * d, 1.0);
}

std::string_view GaugeWidget::percentText()
{
    // Truncated toward zero, as a percentage reads on a dial.
    double scaled = m_value * 100;
    // Clamping before the cast keeps the number within int and within four characters, so it fits
    // `m_digits`.
    int percent = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -999.0, 9999.0)) : 0;
    // The count check covers a first value of -1, which would otherwise match the initial
    // `m_percentValue` before any digits are written.
    if (percent != m_percentValue || m_digitCount == 0) {
        auto [end, ec] = std::to_chars(m_digits.data(), m_digits.data() + m_digits.size(), percent);
        m_digitCount = ec == std::errc {} ? static_cast<std::size_t>(end - m_digits.data()) : 0;
        m_percentValue = percent;
    }
    return { m_digits.data(), m_digitCount };
}

void GaugeWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    const ThemePalette& theme = c.theme;
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, ambientTitle, " — ");
        DrawUtil::drawTitle(canvas, title, r, c, std::nullopt, { .drop = 20, .height = 18 });
    }

    // A tiny panel still gets a 40-point dial, even if it overflows.
    double h = std::max(r.height - 16 - (c.showTitle ? 22 : 0), 40.0);
    gfx::Rect p { r.minX() + 8, r.minY() + 8, r.width - 16, h };
    double radius = std::min(0.48 * p.width, 0.95 * p.height);
    // Panels 16 points wide or less leave no radius; the negated test also stops one that is not a
    // number.
    if (!(radius > 0))
        return;
    gfx::Point centre { p.midX(), p.minY() + 4 };

    m_path.clear();
    m_path.setLineWidth(8);
    m_path.setLineCap(gfx::LineCap::round);
    m_path.arc(centre, radius, 180, 0, true);
    canvas.setStrokeColor(theme.mutedText.withAlpha(0.3));
    canvas.stroke(m_path);

    m_path.clear();
    m_path.setLineWidth(8);
    m_path.setLineCap(gfx::LineCap::round);
    // The arc starts at 180° and gives up 180° per unit of value: 0.45 ends at 99°, and 1 ends at
    // 0°, where the track does.
    m_path.arc(centre, radius, 180, 180 - 180 * m_value, true);
    canvas.setStrokeColor(DrawUtil::panelAccent(kind(), c));
    canvas.stroke(m_path);

    std::string_view text = percentText();
    gfx::Font font = theme.monoFontPreferred ? gfx::Font::monospaced(c.isPreview ? 20 : 23, gfx::FontWeight::bold)
                                             : gfx::Font::system(c.isPreview ? 20 : 23, gfx::FontWeight::semibold);
    gfx::Size extent = canvas.measureText(text, font);
    canvas.drawText(text, gfx::Point { centre.x - extent.width / 2, centre.y + 0.42 * radius - extent.height / 2 },
        font, theme.text);
}

} // namespace glimmer
