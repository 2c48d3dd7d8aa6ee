/*
 * Turns a rotation angle and a pulse phase into nested hexagons, spokes and a centre dot. `update`
 * only advances the angle, the phase and the address timer, and `draw` works out the geometry from
 * them. One path serves each layer in turn, so a layer has to be painted before the next one
 * clears it.
 */
#include "Widgets/HexRingWidget.hpp"

#include "Text/FakeTelemetry.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmer {

namespace {
    constexpr double sixth = std::numbers::pi / 3; // 60°
    constexpr std::string_view addressPrefix = "ADDR 0x";

    gfx::Point onCircle(gfx::Point c, double radius, double angle)
    {
        return { c.x + radius * std::cos(angle), c.y + radius * std::sin(angle) };
    }
}

HexRingWidget::HexRingWidget(RandomSource& random)
    : m_random(random)
{
}

void HexRingWidget::hexPath(gfx::Path& path, gfx::Point centre, double radius, double rotation)
{
    path.clear();
    for (int k = 0; k < 6; ++k) {
        gfx::Point p = onCircle(centre, radius, rotation + k * sixth);
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.close();
    // Sets a default width, so a caller that wants another has to set it after this call.
    path.setLineWidth(1.2);
}

double HexRingWidget::centreDotRadius(double radius, double pulse)
{
    // At radius 100 the dot swings between 5.5 and 10.5 points; the minimum of 3 keeps it visible
    // in small panels.
    return std::max(radius * (0.08 + 0.025 * std::sin(pulse)), 3.0);
}

void HexRingWidget::update(double delta, const RenderContext&)
{
    m_angle += 0.32 * delta;
    m_pulse += 1.2 * delta;
    m_valueTimer += delta;
    if (m_valueTimer >= valueInterval) {
        // Time beyond the interval is dropped, so a long frame still brings just one new address.
        m_valueTimer = 0;
        // Four digits stay within the string's own storage: no allocation.
        m_value = FakeTelemetry::hexBlob(m_random, 4);
    }
}

void HexRingWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    const ThemePalette& t = c.theme;
    gfx::Rect r = in.standardized();
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    if (c.showTitle)
        DrawUtil::drawTitle(canvas, "HEX CORE", r, c);

    gfx::Point centre { r.midX(), c.showTitle ? r.midY() - 2 : r.midY() };
    double radius = 0.36 * std::min(r.width, r.height);

    m_path.clear();
    for (int k = 0; k < 6; ++k) {
        double phi = m_angle + k * sixth;
        m_path.moveTo(onCircle(centre, 0.28 * radius, phi));
        m_path.lineTo(onCircle(centre, radius, phi));
    }
    m_path.setLineWidth(0.8);
    canvas.setStrokeColor(t.secondary.withAlpha(0.28));
    canvas.stroke(m_path);

    for (int k = 0; k < 3; ++k) {
        double rho = (k + 1) / 3.0 * radius;
        // Successive rings start 30° apart, and the negative factor turns the middle one
        // backwards.
        double psi = k * sixth / 2 + m_angle * (k == 1 ? -0.65 : 0.38);
        hexPath(m_path, centre, rho, psi);
        m_path.setLineWidth(k == 2 ? 1.5 : 1.0);
        canvas.setStrokeColor(t.primary.withAlpha(0.32 + 0.18 * k));
        canvas.stroke(m_path);

        m_path.clear();
        for (int i = 0; i < 6; ++i) {
            gfx::Point p = onCircle(centre, rho, psi + i * sixth);
            m_path.appendOval({ p.x - 2, p.y - 2, 4, 4 });
        }
        canvas.setFillColor(t.accent.withAlpha(0.7));
        canvas.fill(m_path);
    }

    // The core's corners reach 0.27 of the radius, while the smallest ring's edges come no nearer
    // than about 0.289, so their outlines stay apart at any rotation.
    hexPath(m_path, centre, 0.27 * radius, -0.8 * m_angle);
    canvas.setFillColor(t.panelFill.withAlpha(0.9));
    canvas.fill(m_path);
    canvas.setStrokeColor(t.accent.withAlpha(0.9));
    canvas.stroke(m_path);

    double d = centreDotRadius(radius, m_pulse);
    m_path.clear();
    m_path.appendOval({ centre.x - d, centre.y - d, 2 * d, 2 * d });
    canvas.setFillColor(DrawUtil::panelAccent(kind(), c));
    canvas.fill(m_path);

    // The length test has to come first: `m_address` starts empty, and `substr` throws when its
    // start lies past the end.
    if (m_address.size() != addressPrefix.size() + m_value.size()
        || std::string_view(m_address).substr(addressPrefix.size()) != m_value) {
        m_address.assign(addressPrefix);
        m_address.append(m_value);
    }
    DrawUtil::label(
        canvas, m_address, { r.minX() + 8, r.minY() + 7, r.width - 16, 14 }, t, c.isPreview ? 9 : 11, t.secondary);
}

} // namespace glimmer
