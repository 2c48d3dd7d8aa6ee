#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <string>
#include <string_view>

namespace glimmer {

// A half-circle dial whose value arc wanders to a new level every second or
// so, or follows the story's power, heat, alarms or repair when a story
// involves it.
class GaugeWidget final : public WidgetRendering {
public:
    explicit GaugeWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::gauge; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    double value() const { return m_value; }
    double target() const { return m_target; }
    double retarget() const { return m_retarget; }
    // Puts the needle where tests and snapshots need it.
    void setLevel(double value, double target, double retarget);

private:
    double nextTarget(const RenderContext& context);
    std::string_view percentText();

    RandomSource& m_random;
    double m_value = 0.45; // 0...1
    double m_target = 0.45; // 0...1
    double m_retarget = 0; // seconds until a new target
    gfx::Path m_path;
    std::string m_title;
    std::array<char, 8> m_digits {};
    std::size_t m_digitCount = 0;
    int m_percentValue = -1; // the number m_digits spells
};

} // namespace glimmer
