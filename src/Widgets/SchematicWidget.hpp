#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <utility>
#include <vector>

namespace glimmer {

// A small network of ten nodes joined by ten bowed links, a dot running
// along each link in a steady loop; the dots hurry when a story involves it.
class SchematicWidget final : public WidgetRendering {
public:
    static constexpr int nodeCount = 10;

    explicit SchematicWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::schematic; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    double pulse() const { return m_pulse; }
    // Fractions of the plot, x and y each 0...1.
    const std::vector<gfx::Point>& nodes() const { return m_nodes; }
    // (from, to) node indices.
    const std::vector<std::pair<int, int>>& links() const { return m_links; }

    // The plot the nodes are spread over: the panel less its margins, and
    // less the title's band when there is one.
    static gfx::Rect plotRect(const gfx::Rect& panel, bool showTitle);

private:
    RandomSource& m_random;
    double m_pulse = 0; // only grows
    std::vector<gfx::Point> m_nodes;
    std::vector<std::pair<int, int>> m_links;
    gfx::Path m_linkPath;
    gfx::Path m_dots;
    std::string m_title;
};

} // namespace glimmer
