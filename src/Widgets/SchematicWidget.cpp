/*
 * Draws a looping network diagram whose layout is picked once and then kept. The first update
 * scatters the nodes and links them at random; later updates only advance a shared pulse. draw
 * maps the stored fractions onto the current panel, so a resize needs no new layout, and it works
 * out where the dots are from the pulse. Until an update has run, draw stops after the chrome and
 * title.
 */
#include "Widgets/SchematicWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "SYSTEM MONITOR";
    constexpr std::string_view titlePrefix = "MONITOR";

    void appendDisc(gfx::Path& path, gfx::Point centre, double radius)
    {
        path.appendOval({ centre.x - radius, centre.y - radius, 2 * radius, 2 * radius });
    }
}

SchematicWidget::SchematicWidget(RandomSource& random)
    : m_random(random)
{
}

gfx::Rect SchematicWidget::plotRect(const gfx::Rect& r, bool showTitle) { return r.inset(10, showTitle ? 18 : 8); }

void SchematicWidget::update(double dt, const RenderContext& c)
{
    bool inv = DrawUtil::isInvolved(kind(), c);
    // The pulse adds up rate times time, so a change of beat alters the speed without making the
    // dots jump. Half a second at an involved peak adds 0.8 of a loop, against 0.35 when
    // uninvolved.
    double m = inv ? (c.scenarioBeat == ScenarioBeat::peak ? 1.6 : 1.1) : 0.7; // loops per second
    m_pulse += dt * m;
    if (!m_nodes.empty())
        return;
    m_nodes.reserve(nodeCount);
    m_links.reserve(nodeCount);
    for (int i = 0; i < nodeCount; ++i) {
        double x = m_random.uniform(0.15, 0.85);
        double y = m_random.uniform(0.2, 0.8);
        m_nodes.push_back({ x, y });
    }
    // Every node starts one link, to one of the next three nodes, wrapping.
    for (int i = 0; i < nodeCount; ++i)
        m_links.emplace_back(i, (i + static_cast<int>(m_random.uniformInt(1, 3))) % nodeCount);
}

void SchematicWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    if (c.showTitle) {
        std::string_view text = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix, " — ");
        // The title's band is 180 points wide, but never wider than the
        // panel, so a long status phrase cannot spill out of a narrow one.
        DrawUtil::drawTitle(canvas, text, r, c, std::nullopt, { .maxWidth = 180 });
    }
    if (m_nodes.empty())
        return;
    const ThemePalette& theme = c.theme;
    gfx::Rect plot = plotRect(r, c.showTitle);
    auto at = [&](int i) {
        const gfx::Point& n = m_nodes[static_cast<std::size_t>(i)];
        return gfx::Point { plot.minX() + n.x * plot.width, plot.minY() + n.y * plot.height };
    };

    m_linkPath.clear();
    for (auto [a, b] : m_links) {
        gfx::Point pa = at(a), pb = at(b);
        // Both control points sit here, 8 points off the midpoint, which moves the middle of the
        // cubic by three quarters of that, 6 points.
        gfx::Point bow { (pa.x + pb.x) / 2, (pa.y + pb.y) / 2 + 8 };
        m_linkPath.moveTo(pa);
        m_linkPath.curveTo(pb, bow, bow);
    }
    m_linkPath.setLineWidth(1);
    canvas.setStrokeColor(theme.secondary.withAlpha(0.55));
    canvas.stroke(m_linkPath);

    // The dots run on the straight line between the nodes, not on the bow.
    m_dots.clear();
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        auto [a, b] = m_links[i];
        // Each link runs 0.17 of a loop ahead of the one before, so the dots are spread out. With
        // a pulse of 0.5, link 6 has phase 1.52 and its dot is 0.52 of the way along.
        double phase = m_pulse + 0.17 * static_cast<double>(i);
        double t = phase - std::floor(phase);
        gfx::Point pa = at(a), pb = at(b);
        appendDisc(m_dots, { pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y) }, 2.5);
    }
    canvas.setFillColor(theme.primary.withAlpha(1));
    canvas.fill(m_dots);

    // The path is reused for the nodes, so the moving dots must be filled before it is cleared.
    m_dots.clear();
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
        appendDisc(m_dots, at(i), 3);
    canvas.setFillColor(theme.accent.withAlpha(1));
    canvas.fill(m_dots);
}

} // namespace glimmer
