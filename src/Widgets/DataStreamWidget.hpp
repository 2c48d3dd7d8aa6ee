#pragma once

#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <vector>

namespace glimmer {

// Two to ten narrow columns of four-decimal numbers scrolling down at
// slightly different speeds, newest at the top, fading with age. Scrolls
// faster when a story involves it.
class DataStreamWidget final : public WidgetRendering {
public:
    static constexpr double lineHeight = 16; // points between lines
    static constexpr int minColumns = 2;
    static constexpr int maxColumns = 10;
    static constexpr std::size_t freshLines = 40;
    static constexpr std::size_t maxLines = 50;

    explicit DataStreamWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::dataStream; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // Per column, its lines, newest first.
    const std::vector<std::vector<std::string>>& cols() const { return m_cols; }
    const std::vector<double>& scroll() const { return m_scroll; }
    const std::vector<double>& speeds() const { return m_speeds; }
    int colCount() const { return m_colCount; }
    double lastPlotW() const { return m_lastPlotW; }

    // How many columns of this width fit a plot this wide.
    static int columnCount(double plotWidth, double colWidth);
    // A line's alpha by its age, the newest being 0.
    static double lineAlpha(std::size_t age);

private:
    void syncColumns(double plotWidth, double colWidth);
    void appendFreshColumn();
    void newLine(std::string& out);

    RandomSource& m_random;
    std::vector<std::vector<std::string>> m_cols;
    std::vector<double> m_scroll; // points within one line, below 16 after an update
    std::vector<double> m_speeds; // points per second
    int m_colCount = 4;
    double m_lastPlotW = 0; // points
    std::string m_title;
};

} // namespace glimmer
