#pragma once

#include "Widgets/FittedText.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// A stack of labelled level bars, as many as the panel height holds, each
// easing towards its own target at its own pace. An involved story pulls the
// targets down with the power and back up with the repair.
class ArraysWidget final : public WidgetRendering {
public:
    struct Row {
        std::string_view name; // one of rowNames
        std::string identifier; // "XXXXX/XXXXX"
        double value = 0; // filled fraction of the bar; may pass 1
    };
    static constexpr std::string_view rowNames[] = { "A_ARRAY", "B_ARRAY", "C_ARRAY", "D_ARRAY", "E_ARRAY", "F_ARRAY",
        "G_ARRAY", "H_ARRAY", "I_ARRAY", "J_ARRAY", "K_ARRAY", "L_ARRAY" };
    static constexpr int maxRows = 10;

    explicit ArraysWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::arrays; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // Sizes the rows for a plot this high: surviving rows keep their state.
    void syncRows(double plotHeight);
    double nextTarget(const RenderContext& context);
    // How many rows a plot this high holds.
    static int rowCount(double plotHeight);

    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<double>& targets() const { return m_targets; }
    const std::vector<double>& retargetIn() const { return m_retargetIn; }
    const std::vector<double>& lerpRates() const { return m_lerpRates; }
    double lastPlotH() const { return m_lastPlotH; }
    // Pins one row's motion, as tests need.
    void setRow(std::size_t i, double value, double target, double retargetIn, double lerpRate);

private:
    void newIdentifier(std::size_t i);

    RandomSource& m_random;
    std::vector<Row> m_rows;
    std::vector<double> m_targets;
    std::vector<double> m_retargetIn; // seconds
    std::vector<double> m_lerpRates; // per second
    double m_lastPlotH = 0; // points
    // Each row's "NAME  IDENTIFIER", rewritten in place when its identifier
    // changes.
    std::vector<std::string> m_texts;
    FittedText m_textFit;
    std::string m_title;
};

} // namespace glimmer
