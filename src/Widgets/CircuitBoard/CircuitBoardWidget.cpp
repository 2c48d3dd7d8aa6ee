/*
 * Runs and draws the circuit board panel. Each update makes sure a board exists, turns the story's
 * beat into targets for load, pan and zoom, and moves the current values part of the way there;
 * the pulses then follow the new load. During a beat one part is marked faulted and the corner
 * texts are rewritten; without one the view returns to the whole board, and a timer replaces the
 * board now and then. Drawing works from this state, so a board shows up once update or seedBoard
 * has run.
 */
#include "Widgets/CircuitBoard/CircuitBoardWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "CIRCUIT BOARD";
    constexpr std::string_view titlePrefix = "PCB DIAG — ";
    // Long enough for every corner text, so rewriting them never allocates.
    constexpr std::size_t overlayCapacity = 48;

    // Truncates towards zero, so 55.9 is written as 55. The buffer has room for a sign and the 19
    // digits of a 64-bit value; `v` must lie within the range of long long for the cast.
    void appendInt(std::string& s, double v)
    {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::trunc(v)));
        s.append(buf, ec == std::errc {} ? end : buf);
    }

    // The clear beat still magnifies a little, at 1.2; without a beat update goes back to 1.0.
    double zoomFor(ScenarioBeat beat)
    {
        switch (beat) {
        case ScenarioBeat::rising:
            return 1.55;
        case ScenarioBeat::peak:
            return 2.35;
        case ScenarioBeat::resolution:
            return 1.85;
        case ScenarioBeat::clear:
            break;
        }
        return 1.2;
    }
}

CircuitBoardWidget::CircuitBoardWidget(RandomSource& random)
    : m_random(random)
{
    for (std::string* s : { &m_overlayTL, &m_overlayTR, &m_overlayBL, &m_overlayBR, &m_loadText })
        s->reserve(overlayCapacity);
}

void CircuitBoardWidget::generateBoard(std::uint64_t seed)
{
    m_board.generate(seed);
    // Pulses come and go with the load; room for the most a full load asks
    // for keeps that from allocating.
    m_board.pulses.reserve(24);
}

// Sets a known board ahead of the first update, which then skips its random seed. Load, pan and
// zoom carry on from where they were.
void CircuitBoardWidget::seedBoard(std::uint64_t seed)
{
    m_boardSeed = seed;
    generateBoard(seed);
    m_seeded = true;
    m_regenTimer = 0;
}

// Depends on time alone, so it needs no state. The three weights add up to 1, which keeps |wave|
// at 1 or less and the result between 0.28 and 0.48.
double CircuitBoardWidget::idleLevel(double time)
{
    double f = 0.15 * time;
    double wave = 0.5 * std::sin(1.1 * f + 3.1) + 0.3 * std::sin(2.4 * f + 5.27) + 0.2 * std::sin(4.2 * f + 1.24);
    return 0.28 + 0.2 * std::abs(wave);
}

// The floor of 1 keeps the range valid on a board without traces. Index 0 then points nowhere, and
// drawBoard skips such a pulse.
int CircuitBoardWidget::randomTraceIndex()
{
    auto count = std::max<std::int64_t>(static_cast<std::int64_t>(m_board.traces.size()), 1);
    return static_cast<int>(m_random.uniformInt(0, count - 1));
}

void CircuitBoardWidget::update(double dt, const RenderContext& c)
{
    if (!m_seeded) {
        // Never 0: that seed stands for another one in the generator.
        m_boardSeed = 1 + m_random.below(std::numeric_limits<std::uint64_t>::max());
        generateBoard(m_boardSeed);
        m_seeded = true;
    }

    const bool involved = DrawUtil::isInvolved(kind(), c);
    const std::optional<ScenarioBeat> beat = involved ? c.scenarioBeat : std::nullopt;
    // Picks the faulted part once, on the update that enters the rising beat, so the later beats
    // show the same one. m_lastBeat must be stored after this test; it is empty outside a story,
    // so the next story picks again.
    if (involved && beat == ScenarioBeat::rising && m_lastBeat != ScenarioBeat::rising) {
        m_faultable.clear();
        m_board.faultableIndices(m_faultable);
        m_board.faultIndex = m_faultable.empty() ? 0 : m_faultable[m_random.below(m_faultable.size())];
    }
    m_lastBeat = beat;

    const double idle = idleLevel(c.time);
    double target = idle, rate = 1.2;
    if (beat) {
        switch (*beat) {
        case ScenarioBeat::rising:
            target = 0.55, rate = 2;
            break;
        case ScenarioBeat::peak:
            target = 0.95, rate = 3;
            break;
        case ScenarioBeat::resolution:
            target = 0.4 + 0.3 * c.effects.repairAmount, rate = 2;
            break;
        case ScenarioBeat::clear:
            target = idle, rate = 1;
            break;
        }
    }
    // Covers the share dt * rate of the remaining gap. From 0.3 towards 0.95 at rate 3, a step of
    // 0.02 s adds 0.65 * 0.06 = 0.039.
    m_loadLevel += (target - m_loadLevel) * dt * rate;

    auto& components = m_board.components;
    if (beat && !components.empty()) {
        auto k = static_cast<std::size_t>(m_board.faultIndex) % components.size();
        m_targetPan = CircuitBoard::centre(components[k]);
        m_targetZoom = zoomFor(*beat);
        updateOverlays(c, *beat);
        for (std::size_t i = 0; i < components.size(); ++i)
            components[i].fault = i == k;
    } else {
        // An empty board comes here even during a beat, since it has no part to look at.
        m_targetZoom = 1.0;
        m_targetPan = { 0.5, 0.5 };
        for (auto& comp : components)
            comp.fault = false;
        m_overlayTL.clear();
        m_overlayTR.clear();
        m_overlayBL.clear();
        m_overlayBR.clear();
        // The timer advances in this branch alone, so a board with parts is not swapped in the
        // middle of a beat.
        m_regenTimer += dt;
        if (m_regenTimer > regenInterval) {
            m_regenTimer = 0;
            m_boardSeed += regenSeedStep;
            generateBoard(m_boardSeed);
        }
    }

    // The cap of 1 makes a long frame land on the target instead of passing it. With dt = 0.1, a
    // zoom of 1.0 heading for 2.35 moves 0.18 of the gap, to 1.243.
    m_zoom += (m_targetZoom - m_zoom) * std::min(1.8 * dt, 1.0);
    double panStep = std::min(1.6 * dt, 1.0);
    m_pan.x += (m_targetPan.x - m_pan.x) * panStep;
    m_pan.y += (m_targetPan.y - m_pan.y) * panStep;

    // Runs after a possible regeneration, so the new board's ten pulses are matched to the current
    // load in the same update.
    updatePulses(dt, beat == ScenarioBeat::peak);
}

void CircuitBoardWidget::updatePulses(double dt, bool hotRespawn)
{
    auto& pulses = m_board.pulses;
    // A load of 0.3 asks for 8 pulses and 0.95 for 17. The floor of 0 is there because a negative
    // value has no valid conversion to an unsigned size.
    auto desired = static_cast<std::size_t>(std::max(std::trunc(m_loadLevel * 14 + 4), 0.0));
    while (pulses.size() < desired) {
        int index = randomTraceIndex();
        double t = m_random.uniform(0, 1);
        double speed = m_random.uniform(0.12, 0.45) * (m_loadLevel + 0.6);
        // The coin is tossed first, so it uses up a random value even when the load is too low for
        // a hot pulse.
        bool hot = m_random.coin() && m_loadLevel > 0.6;
        pulses.push_back({ index, t, speed, hot });
    }
    if (pulses.size() > desired)
        pulses.resize(desired);

    for (auto& p : pulses) {
        // The speed wanders a little on each update; the floor keeps a pulse from stalling or
        // running backwards.
        p.speed = std::max(p.speed + m_random.uniform(-0.01, 0.01), 0.08);
        p.t += (m_loadLevel + 0.7) * p.speed * dt * (p.hot ? 1.6 : 1.0);
        if (p.t > 1) {
            p.t = 0;
            p.traceIndex = randomTraceIndex();
            // A pulse keeps its heat until it restarts. Outside the peak a restart turns it cold,
            // so hot ones thin out gradually.
            p.hot = hotRespawn ? m_random.coin() : false;
        }
    }
}

// Rewrites all four corners. It runs on each update of a beat, so the random codes keep changing
// while the readings follow the current load, zoom and repair.
void CircuitBoardWidget::updateOverlays(const RenderContext& c, ScenarioBeat beat)
{
    const auto& components = m_board.components;
    if (components.empty())
        return;
    const std::string& name = components[static_cast<std::size_t>(m_board.faultIndex) % components.size()].label;
    // Both pieces are copied into the existing string, so the views need to last no longer than
    // the call.
    auto set = [](std::string& s, std::string_view head, std::string_view tail = {}) {
        s.assign(head);
        s.append(tail);
    };
    switch (beat) {
    case ScenarioBeat::rising: {
        set(m_overlayTL, "PROBE ", FakeTelemetry::hexBlob(m_random, 3));
        set(m_overlayTR, "SCAN ", name);
        char zoom[32];
        // Shows the eased zoom, not its target, so the figure moves along with the view.
        std::snprintf(zoom, sizeof zoom, "Z=%.1fx", m_zoom);
        set(m_overlayBL, zoom);
        set(m_overlayBR, "ΔI +");
        appendInt(m_overlayBR, m_loadLevel * 40);
        m_overlayBR += "mA";
        break;
    }
    case ScenarioBeat::peak:
        set(m_overlayTL, "FAULT OPEN");
        set(m_overlayTR, name);
        set(m_overlayBL, "NODE ", FakeTelemetry::tripleCode(m_random));
        set(m_overlayBR, c.effects.category == ScenarioCategory::power ? "OVERCURRENT" : "SIGNAL ERR");
        break;
    case ScenarioBeat::resolution: {
        auto codes = FakeTelemetry::codes();
        set(m_overlayTL, "PATCH ", codes[static_cast<std::size_t>(m_random.below(codes.size()))]);
        set(m_overlayTR, "REPAIR ");
        appendInt(m_overlayTR, c.effects.repairAmount * 100);
        m_overlayTR += "%";
        set(m_overlayBL, "VIA OK");
        set(m_overlayBR, "TRACE REFLOW");
        break;
    }
    case ScenarioBeat::clear:
        set(m_overlayTL, "BOARD OK");
        set(m_overlayTR, name);
        set(m_overlayBL, "LOAD ");
        appendInt(m_overlayBL, m_loadLevel * 100);
        m_overlayBL += "%";
        set(m_overlayBR, "NOMINAL");
        break;
    }
}

// Finds the point by length, not by corner count: legs 0.3 and 0.1 long with t = 0.9 give d =
// 0.36, which leaves 0.06 for the second leg, 0.6 of the way along it. Lengths are in board units,
// so on a plot that is not square the pace on screen differs between directions.
std::optional<gfx::Point> CircuitBoardWidget::pointOnTrace(std::span<const gfx::Point> points, double t)
{
    if (points.empty())
        return std::nullopt;
    if (points.size() == 1)
        return points[0];
    double total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        total += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    // Points that all coincide have no length to travel; the negated test catches a NaN total too.
    if (!(total > 0))
        return points[0];
    double d = std::clamp(t, 0.0, 1.0) * total;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const gfx::Point a = points[i], b = points[i + 1];
        double len = std::hypot(b.x - a.x, b.y - a.y);
        if (d <= len) {
            // Without this, a zero-length segment reached with d = 0 would divide 0 by 0.
            if (len == 0)
                return a;
            double f = d / len;
            return gfx::Point { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y) };
        }
        d -= len;
    }
    // Reached when rounding leaves a sliver of `d` beyond the last segment.
    return points.back();
}

void CircuitBoardWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    const bool involved = DrawUtil::isInvolved(kind(), c);
    const gfx::Color accent = DrawUtil::panelAccent(kind(), c);
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    double inset = 8;
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c);
        inset = 20;
    }
    const gfx::Rect plot = r.inset(8, inset);
    if (plot.isEmpty())
        return;
    {
        // Undoes the clip as well as the zoom that drawBoard leaves on the canvas, so the corner
        // texts keep their size and place.
        gfx::CanvasStateSaver saver(canvas);
        canvas.clipToRect(plot);
        drawBoard(canvas, plot, c);
    }
    drawCorners(canvas, plot, c, involved, accent);
}

void CircuitBoardWidget::drawBoard(gfx::Canvas& canvas, const gfx::Rect& plot, const RenderContext& c)
{
    const ThemePalette& theme = c.theme;
    canvas.setFillColor(theme.kind == ThemeKind::phosphor ? theme.panelFill : gfx::Color::rgb(0.06, 0.12, 0.10, 0.92));
    canvas.fillRect(plot);

    // Magnified about the pan point, which itself stays in place.
    const double cx = plot.minX() + plot.width * m_pan.x, cy = plot.minY() + plot.height * m_pan.y;
    canvas.translate(cx, cy);
    canvas.scale(m_zoom, m_zoom);
    // With cx = 100 and a zoom of 2, a point at 110 lands at 120.
    canvas.translate(-cx, -cy);
    auto map = [&](gfx::Point p) {
        return gfx::Point { plot.minX() + p.x * plot.width, plot.minY() + p.y * plot.height };
    };

    const gfx::Color rail = theme.warning.withAlpha(0.75);
    // Copper grows more opaque with the load, from an alpha of 0.55 at none to 0.8 at full.
    const gfx::Color copper = theme.secondary.withAlpha(0.55 + 0.25 * m_loadLevel);
    for (const auto& trace : m_board.traces) {
        if (trace.points.size() < 2)
            continue;
        m_path.clear();
        m_path.moveTo(map(trace.points[0]));
        for (std::size_t i = 1; i < trace.points.size(); ++i)
            m_path.lineTo(map(trace.points[i]));
        m_path.setLineWidth(trace.width);
        m_path.setLineJoin(gfx::LineJoin::miter);
        m_path.setLineCap(gfx::LineCap::square);
        canvas.setStrokeColor(trace.powerRail ? rail : copper);
        canvas.stroke(m_path);
    }

    for (const auto& via : m_board.vias) {
        gfx::Point q = map(via.pos);
        double d = via.size;
        m_path.clear();
        m_path.appendOval({ q.x - d / 2, q.y - d / 2, d, d });
        canvas.setFillColor(theme.mutedText.withAlpha(0.55));
        canvas.fill(m_path);
        // A second disc half as wide, in the panel's fill colour, turns the via into a ring.
        m_path.clear();
        m_path.appendOval({ q.x - d / 4, q.y - d / 4, d / 2, d / 2 });
        canvas.setFillColor(theme.panelFill);
        canvas.fill(m_path);
    }

    for (const auto& comp : m_board.components) {
        // Bodies are drawn over the traces. The floor of 4 points keeps thin parts visible on a
        // small panel: 0.012 of a 200-point plot would be 2.4.
        gfx::Rect body { plot.minX() + comp.origin.x * plot.width, plot.minY() + comp.origin.y * plot.height,
            std::max(comp.size.width * plot.width, 4.0), std::max(comp.size.height * plot.height, 4.0) };
        m_painter.draw(canvas, comp, body, c);
    }

    for (const auto& pulse : m_board.pulses) {
        if (pulse.traceIndex < 0 || static_cast<std::size_t>(pulse.traceIndex) >= m_board.traces.size())
            continue;
        auto p = pointOnTrace(m_board.traces[static_cast<std::size_t>(pulse.traceIndex)].points, pulse.t);
        if (!p)
            continue;
        gfx::Point q = map(*p);
        double radius = pulse.hot ? 3.2 : 2.2;
        gfx::Color colour = pulse.hot ? theme.danger : theme.primary;
        // A nearly solid core, then a faint halo of twice the radius laid over it.
        for (auto [rr, alpha] : { std::pair { radius, 0.95 }, std::pair { 2 * radius, 0.25 } }) {
            m_path.clear();
            m_path.appendOval({ q.x - rr, q.y - rr, 2 * rr, 2 * rr });
            canvas.setFillColor(colour.withAlpha(alpha));
            canvas.fill(m_path);
        }
    }
}

void CircuitBoardWidget::drawCorners(
    gfx::Canvas& canvas, const gfx::Rect& plot, const RenderContext& c, bool involved, gfx::Color accent)
{
    const ThemePalette& theme = c.theme;
    const double s = c.isPreview ? 10 : 12;
    // An uninvolved panel shows the load alone, at the lower right, since y runs upwards.
    if (!involved) {
        m_loadText.assign("LOAD ");
        appendInt(m_loadText, m_loadLevel * 100);
        m_loadText += "%";
        DrawUtil::label(canvas, m_loadText, { plot.maxX() - 90, plot.minY() + 4, 82, 14 }, theme, s, theme.mutedText);
        return;
    }
    const gfx::Font font = DrawUtil::labelFont(theme, s);
    // The right-hand texts start at the middle and end 10 points short of the edge, so they have
    // 90 points on a 200-point plot, and their font is fitted to that width. An involved panel
    // without a beat has empty strings here, and both are skipped.
    const double half = plot.width * 0.5 - 10;
    DrawUtil::label(
        canvas, m_overlayTL, { plot.minX() + 10, plot.maxY() - 18, plot.width * 0.45, 14 }, theme, s, accent);
    if (!m_overlayTR.empty())
        canvas.drawText(m_overlayTR, { plot.midX(), plot.maxY() - 18, half, 14 },
            m_fitTR.fit(canvas, m_overlayTR, font, half, 8).font, DrawUtil::drawColor(accent), gfx::TextAlign::right);
    DrawUtil::label(
        canvas, m_overlayBL, { plot.minX() + 10, plot.minY() + 4, plot.width * 0.45, 14 }, theme, s, theme.mutedText);
    if (!m_overlayBR.empty())
        canvas.drawText(m_overlayBR, { plot.midX(), plot.minY() + 4, half, 14 },
            m_fitBR.fit(canvas, m_overlayBR, font, half, 8).font,
            DrawUtil::drawColor(c.urgency == UrgencyLevel::critical ? theme.danger : theme.accent),
            gfx::TextAlign::right);
}

} // namespace glimmer
