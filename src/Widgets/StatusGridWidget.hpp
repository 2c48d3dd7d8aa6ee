#pragma once

#include "Gfx/Path.hpp"
#include "Text/NodeLabelMode.hpp"
#include "Widgets/FittedText.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// Twenty labelled pills, five across and four down, lit or dim, flickering a
// few at a time. An involved peak lights most of them and puts fault words
// on some; resolution and clear settle them back.
class StatusGridWidget final : public WidgetRendering {
public:
    struct Cell {
        std::string label;
        bool lit = false;
    };
    static constexpr int columns = 5;
    static constexpr int rows = 4;
    static constexpr int cellCount = columns * rows;
    // A label too wide for its pill steps down to this size, then is cut at
    // the pill's edge rather than run into its neighbour.
    static constexpr double minLabelSize = 7; // points
    static constexpr double labelPadding = 2; // points each side inside a pill

    explicit StatusGridWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::statusGrid; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // In reading order: row by row from the top, left to right.
    const std::vector<Cell>& cells() const { return m_cells; }
    double tick() const { return m_tick; }
    NodeLabelMode mode() const { return m_mode; }
    // Replaces the grid, as tests and snapshots need; an empty list is made
    // afresh on the next update or draw.
    void setCells(NodeLabelMode mode, const std::vector<Cell>& cells);

    static std::string_view title(NodeLabelMode mode);
    static std::string_view faultWord(NodeLabelMode mode);

private:
    void makeCellsIfNeeded();
    std::size_t randomCell();

    RandomSource& m_random;
    std::vector<Cell> m_cells;
    double m_tick = 0; // seconds since the last change
    NodeLabelMode m_mode = NodeLabelMode::nodeCodes;
    gfx::Path m_path;
    std::string m_title;
    std::array<FittedText, cellCount> m_labelFits;
};

} // namespace glimmer
