/*
 * Turns a beam by lowering m_angle and disturbs the contacts lying in the arc between the previous
 * and the present angle. update() moves the beam first, then seeds, trims or adds contacts, and
 * last tests them against the arc; draw() changes neither beam nor contacts. Angles are in
 * radians, growing counter-clockwise. Contact angles may drift outside one turn, so comparisons go
 * through reduced(), while sine and cosine take them as they are.
 */
#include "Widgets/RadarWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace glimmer {

namespace {
    constexpr double twoPi = 2 * std::numbers::pi;
    constexpr std::string_view ambientTitle = "RADAR SWEEP";
    constexpr std::string_view titlePrefix = "RADAR — ";
    // Seeding makes at most 8 contacts and a peak adds them only up to 10.
    constexpr std::size_t blipCapacity = 16;

    // Maps an angle into the range from 0 up to, but not including, a full turn: -π/2 becomes
    // 3π/2.
    double reduced(double a)
    {
        double r = std::fmod(a, twoPi);
        if (r < 0)
            r += twoPi;
        // A tiny negative remainder plus a full turn can round to exactly twoPi, which would fall
        // outside the range; it becomes 0.
        return r < twoPi ? r : 0;
    }
}

RadarWidget::RadarWidget(RandomSource& random)
    : m_random(random)
{
    m_blips.reserve(blipCapacity);
}

void RadarWidget::setSweep(double angle, const std::vector<Blip>& blips)
{
    m_angle = reduced(angle);
    m_lastAngle = m_angle;
    m_blips.assign(blips.begin(), blips.end());
    m_seeded = true;
}

void RadarWidget::update(double d, const RenderContext& c)
{
    bool inv = DrawUtil::isInvolved(kind(), c);
    bool peak = inv && c.scenarioBeat == ScenarioBeat::peak;
    bool clear = inv && c.scenarioBeat == ScenarioBeat::clear;

    double speed = peak ? 1.4 : inv ? 0.9 : 0.55; // radians per second
    m_lastAngle = m_angle;
    m_angle -= speed * d;
    // One added turn is enough for a step of up to 2π, about 4.5 seconds at the fastest speed.
    if (m_angle < 0)
        m_angle += twoPi;

    // An emptied list is seeded again even when m_seeded is already true.
    if (!m_seeded || m_blips.empty()) {
        m_seeded = true;
        auto k = (inv ? 5 : 4) + m_random.uniformInt(0, 3);
        m_blips.clear();
        for (int i = 0; i < k; ++i) {
            double angle = m_random.uniform(0, twoPi);
            double radius = m_random.uniform(0.22, 0.92);
            double intensity = m_random.uniform(0.45, 1);
            m_blips.push_back({ angle, radius, intensity });
        }
    }

    if (!inv || clear) {
        // Trimming starts above 7 but goes down to 6, so an ambient seeding of 7 is left alone
        // while a crowd left by a peak is thinned. The earliest contacts stay.
        if (m_blips.size() > 7)
            m_blips.resize(6);
    } else if (peak && m_blips.size() <= 9 && m_random.uniform(0, 1) < 0.35 * d) {
        // The chance of 0.35 * d per update averages about one contact every three seconds at
        // usual frame rates. The new contact lies on the beam, so the loop below counts it as
        // swept and rerolls its intensity straight away.
        m_blips.push_back({ reduced(m_angle), m_random.uniform(0.3, 0.85), 1 });
    }

    double a = reduced(m_angle), l = reduced(m_lastAngle);
    double lo = std::min(a, l), hi = std::max(a, l);
    // A normal step is far below half a turn, so a wider difference means the beam crossed zero.
    // From 0.1 to 6.2 the swept part is 6.2 and above or 0.1 and below, and a contact at 3 is left
    // out.
    bool wraps = hi - lo > std::numbers::pi;
    for (auto& blip : m_blips) {
        double theta = reduced(blip.angle);
        bool swept = wraps ? (theta >= hi || theta <= lo) : (lo <= theta && theta <= hi);
        if (!swept)
            continue;
        blip.radius = std::clamp(blip.radius + m_random.uniform(-0.06, 0.06), 0.15, 0.95);
        // The result is not reduced, which is why the angle is reduced again wherever it is
        // compared.
        blip.angle += m_random.uniform(-0.04, 0.04);
        blip.intensity = m_random.uniform(0.55, 1);
        // At the peak half of the swept contacts jump to a fresh radius, replacing the small shift
        // made above.
        if (peak && m_random.coin())
            blip.radius = m_random.uniform(0.25, 0.9);
    }
}

void RadarWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    gfx::Color accent = DrawUtil::panelAccent(kind(), c);
    double margin = 16, drop = 0;
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c, accent, { .maxWidth = 140 });
        margin = 28;
        drop = 4;
    }

    // The shorter side sets the size: a titled panel of 200 by 150 gives (150 - 28) * 0.5 = 61.
    double radius = (std::min(r.w(), r.h()) - margin) * 0.5;
    // Also catches a radius that is not a number, before it reaches the path.
    if (!(radius > 0))
        return;
    gfx::Point centre { r.midX(), r.midY() - drop };
    double cx = centre.x, cy = centre.y;

    canvas.setStrokeColor(c.theme.panelStroke.withAlpha(0.45));
    for (double f : { 1.0 / 3.0, 2.0 / 3.0, 1.0 }) {
        double rr = radius * f;
        m_path.clear();
        m_path.appendOval({ cx - rr, cy - rr, 2 * rr, 2 * rr });
        canvas.stroke(m_path);
    }
    m_path.clear();
    m_path.moveTo({ cx - radius, cy });
    m_path.lineTo({ cx + radius, cy });
    m_path.moveTo({ cx, cy - radius });
    m_path.lineTo({ cx, cy + radius });
    canvas.stroke(m_path);

    // The sweep turns clockwise, so the afterglow lies on the
    // counter-clockwise side of the beam, over what it has just swept.
    double degrees = m_angle * 180 / std::numbers::pi;
    m_path.clear();
    m_path.moveTo(centre);
    // The arc takes degrees, unlike the beam below, which uses m_angle in radians.
    m_path.arc(centre, radius, degrees, degrees + 35);
    m_path.close();
    canvas.setFillColor(accent.withAlpha(0.22));
    canvas.fill(m_path);

    m_path.clear();
    m_path.setLineWidth(1.5);
    m_path.moveTo(centre);
    m_path.lineTo({ cx + radius * std::cos(m_angle), cy + radius * std::sin(m_angle) });
    canvas.setStrokeColor(accent.withAlpha(0.7));
    canvas.stroke(m_path);

    bool critical = DrawUtil::panelUrgency(kind(), c) == UrgencyLevel::critical;
    double sweep = reduced(m_angle);
    for (const auto& blip : m_blips) {
        double theta = reduced(blip.angle);
        double gap = std::abs(theta - sweep);
        // Takes the shorter way round the circle: 0.05 and 6.25 differ by 6.2, but lie only about
        // 0.083 apart across zero, so they count as near.
        gap = std::min(gap, twoPi - gap);
        bool near = gap < 0.12;
        gfx::Point at { cx + std::cos(blip.angle) * blip.radius * radius,
            cy + std::sin(blip.angle) * blip.radius * radius };
        // Intensity shows as size, not opacity: full intensity gives a dot 5 points across.
        double s = 2.5 * blip.intensity;
        m_path.clear();
        m_path.appendOval({ at.x - s, at.y - s, 2 * s, 2 * s });
        // Critical urgency outranks nearness for the fill, while the halo below appears for near
        // contacts in either case.
        canvas.setFillColor(critical ? c.theme.danger : near ? c.theme.warning : c.theme.accent);
        canvas.fill(m_path);
        if (near) {
            double h = s + 3;
            m_path.clear();
            m_path.appendOval({ at.x - h, at.y - h, 2 * h, 2 * h });
            canvas.setStrokeColor(c.theme.warning.withAlpha(0.35));
            canvas.stroke(m_path);
        }
    }
}

} // namespace glimmer
