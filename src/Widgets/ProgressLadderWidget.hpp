#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// A ladder of three to eight labelled progress bars drifting towards new
// random targets every one to three seconds. In an involved story the
// story's row follows the power level (power stories) or surges (others),
// then settles with the repair, and turns danger-coloured while critical.
class ProgressLadderWidget final : public WidgetRendering {
public:
    static constexpr int minRows = 3;
    static constexpr int maxRows = 8;
    // How far a caption's glyphs may reach past the 13-point box it is set
    // in, above or below, in points.
    static constexpr double captionOverhang = 4;
    static constexpr std::array<std::string_view, 15> labelPool { "RAIL A", "RAIL B", "CORE BUS", "AUX FEED",
        "MAIN TAP", "HEAT SINK", "INVERTER", "RECTIFIER", "RELAY 7", "MANIFOLD", "PHASE 1", "PHASE 2", "BACKUP",
        "LOAD BANK", "UPS OUT" };

    explicit ProgressLadderWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::progressLadder; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // Row 0 is the top row; the three always have the same length.
    const std::vector<double>& values() const { return m_values; }
    const std::vector<double>& targets() const { return m_targets; }
    const std::vector<std::string_view>& labels() const { return m_labels; }
    double retarget() const { return m_retarget; }
    double lastPlotH() const { return m_lastPlotH; }
    // Puts the rows where tests need them; labels follow the pool.
    void setRows(const std::vector<double>& values, const std::vector<double>& targets);

    // How many rows a plot this high holds, once it is over 40 points.
    static int rowCount(double plotHeight);
    // The story's row among n.
    static std::size_t affectedRow(int index, std::size_t n);

private:
    void syncRows(double plotHeight);
    void retargetRows(const RenderContext& c);

    RandomSource& m_random;
    std::vector<double> m_values; // 0 empty, 1 the full track
    std::vector<double> m_targets;
    std::vector<std::string_view> m_labels; // entries of the label pool
    double m_retarget = 0; // seconds until the next retargeting
    double m_lastPlotH = 0; // points
    gfx::Path m_path;
    std::string m_title;
};

} // namespace glimmer
