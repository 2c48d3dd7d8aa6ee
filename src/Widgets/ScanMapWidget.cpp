/*
 * Sweeps a vertical line from left to right across a plot and changes the markers it passes.
 * Positions are fractions of the plot, so update() works without knowing the panel size and draw()
 * scales them to points. update() moves the line, seeds the markers once, alters those between
 * m_lastSweepX and the new position, then adds or trims for the story. The markers are capped at
 * maxMarkers, the capacity reserved at construction.
 */
#include "Widgets/ScanMapWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "LONG RANGE SCAN";
    constexpr std::string_view titlePrefix = "SCAN";
    constexpr int gridDivisions = 6;
    constexpr double trailWidth = 18; // points
}

ScanMapWidget::ScanMapWidget(RandomSource& random)
    : m_random(random)
{
    m_markers.reserve(maxMarkers);
}

void ScanMapWidget::setScan(double sweepX, const std::vector<Marker>& markers)
{
    m_sweepX = sweepX;
    m_lastSweepX = sweepX;
    m_markers.assign(markers.begin(), markers.end());
    // Marks the list as final even if it is empty, so update() does not seed over it.
    m_seeded = true;
}

void ScanMapWidget::update(double d, const RenderContext& c)
{
    const ScenarioEffects& e = c.effects;
    bool involved = DrawUtil::isInvolved(kind(), c);
    bool peakInvolved = involved && c.scenarioBeat == ScenarioBeat::peak;

    // The scan intensity counts whether or not this panel is involved. A crossing takes about 8.3
    // seconds at 0.12 and 4.5 at 0.22.
    double speed = e.scanIntensity > 0.7 ? 0.22 : 0.12; // plot widths per second
    double raw = m_sweepX + speed * d;
    m_lastSweepX = m_sweepX;
    // raw is kept unwrapped because the tests below need to know whether the line passed the right
    // edge.
    m_sweepX = raw > 1 ? raw - 1 : raw;

    if (!m_seeded) {
        m_seeded = true;
        m_markers.clear();
        for (std::size_t i = 0; i < seededMarkers; ++i) {
            double x = m_random.uniform(0.08, 0.92);
            double y = m_random.uniform(0.12, 0.88);
            m_markers.push_back({ x, y, FakeTelemetry::hexBlob(m_random, 4) });
        }
    }

    bool wrapped = raw > 1;
    bool relocate = involved && (e.alertDensity > 0.6 || peakInvolved);
    for (auto& m : m_markers) {
        // After a wrap the swept part lies at both ends: going from 0.98 to a raw 1.01, the line
        // passes markers at 0.98 and above and at 0.01 and below.
        bool passed = wrapped ? (m.x >= m_lastSweepX || m.x <= m_sweepX) : (m_lastSweepX <= m.x && m.x <= raw);
        if (!passed)
            continue;
        if (!involved) {
            // Outside a story a marker moves on about half of its passes, and just vertically; its
            // x and tag stay.
            if (!m_random.coin())
                m.y = std::clamp(m.y + m_random.uniform(-0.02, 0.02), 0.1, 0.9);
        } else if (relocate) {
            // The new x may lie anywhere in the plot, even ahead of the line, but the loop visits
            // a marker once, so it is not moved twice in one update.
            m.x = m_random.uniform(0.08, 0.92);
            m.y = m_random.uniform(0.12, 0.88);
            m.tag = FakeTelemetry::hexBlob(m_random, 4);
        } else {
            m.y = std::clamp(m.y + m_random.uniform(-0.04, 0.04), 0.1, 0.9);
            if (!m_random.coin())
                m.tag = FakeTelemetry::hexBlob(m_random, 4);
        }
    }

    if (peakInvolved && (e.category == ScenarioCategory::sensors || e.category == ScenarioCategory::security)) {
        // Scaling the chance by d gives about two markers a second at usual frame rates. The size
        // is tested first, so a full list draws no random number.
        if (m_markers.size() < maxMarkers && 2 * d > m_random.uniform(0, 1)) {
            double y = m_random.uniform(0.15, 0.85);
            // Added after the loop, so the newcomer is not tested against the line in this update.
            m_markers.push_back({ m_sweepX, y, FakeTelemetry::hexBlob(m_random, 4) });
        }
        return;
    }
    // Five or more are cut to four from the back, so markers added during a peak go before the
    // earlier ones.
    if (involved && c.scenarioBeat == ScenarioBeat::clear && m_markers.size() >= 5)
        m_markers.resize(4);
}

void ScanMapWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    const ThemePalette& theme = c.theme;
    double v = 10;
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix, " — ");
        DrawUtil::drawTitle(canvas, title, r, c, std::nullopt, { .inset = 6 });
        v = 20;
    }
    gfx::Rect p = r.inset(6, v);

    m_path.clear();
    m_path.setLineWidth(0.5);
    // The inclusive bound draws seven lines each way, closing the grid at its right and top edges.
    for (int i = 0; i <= gridDivisions; ++i) {
        double x = p.minX() + p.width * i / gridDivisions;
        double y = p.minY() + p.height * i / gridDivisions;
        m_path.moveTo({ x, p.minY() });
        m_path.lineTo({ x, p.maxY() });
        m_path.moveTo({ p.minX(), y });
        m_path.lineTo({ p.maxX(), y });
    }
    canvas.setStrokeColor(theme.grid);
    canvas.stroke(m_path);

    double sx = p.minX() + p.width * m_sweepX;
    m_path.clear();
    m_path.setLineWidth(2);
    m_path.moveTo({ sx, p.minY() });
    m_path.lineTo({ sx, p.maxY() });
    canvas.setStrokeColor(DrawUtil::panelAccent(kind(), c).withAlpha(0.45));
    canvas.stroke(m_path);

    // Near the left edge the trail is clamped there but keeps its width.
    canvas.setFillColor(theme.primary.withAlpha(0.08));
    canvas.fillRect({ std::max(sx - trailWidth, p.minX()), p.minY(), trailWidth, p.height });

    double tagSize = c.isPreview ? 10 : 12;
    gfx::Font tagFont = DrawUtil::labelFont(theme, tagSize);
    for (const auto& m : m_markers) {
        gfx::Point at { p.minX() + p.width * m.x, p.minY() + p.height * m.y };
        // Nearness is a fraction of the plot width: 0.04 of a 300-point plot is 12 points either
        // side of the line.
        bool near = std::abs(m.x - m_sweepX) < 0.04;
        double s = near ? 10 : 7;
        m_path.clear();
        m_path.setLineWidth(near ? 2 : 1.5);
        // Two opposite corner brackets frame the marker, one below left and one above right. Their
        // arms are half of s long, so 5 points when near.
        m_path.moveTo({ at.x - s, at.y - s / 2 });
        m_path.lineTo({ at.x - s, at.y - s });
        m_path.lineTo({ at.x - s / 2, at.y - s });
        m_path.moveTo({ at.x + s, at.y + s / 2 });
        m_path.lineTo({ at.x + s, at.y + s });
        m_path.lineTo({ at.x + s / 2, at.y + s });
        canvas.setStrokeColor(near ? theme.warning : theme.accent);
        canvas.stroke(m_path);
        if (m.tag.empty())
            continue;
        // A contact near the right edge carries its tag on its left, so the
        // tag never runs out of the panel.
        double x = at.x + 8;
        double width = canvas.measureText(m.tag, tagFont).width;
        // The limit comes from the panel, not the narrower plot. With the marker at 290, a panel
        // edge at 300 and a tag 28 wide, 298 + 28 exceeds 298, so the tag starts at 254 and ends 8
        // points left of the marker.
        if (x + width > r.maxX() - 2)
            x = at.x - 8 - width;
        DrawUtil::label(canvas, m.tag, { x, at.y - 6, 56, 14 }, theme, tagSize, theme.text);
    }
}

} // namespace glimmer
