#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <string>

namespace glimmer {

// A narrow column of numbered pill lamps that blink one at a time. An
// involved story makes them flicker at its peak and fill up from the top like
// a progress bar during its resolution.
class LCARSRailWidget final : public WidgetRendering {
public:
    static constexpr std::size_t lampCount = 8;

    explicit LCARSRailWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::lcarsRail; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // Index 0 is the top lamp.
    const std::array<bool, lampCount>& lit() const { return m_lit; }
    const std::array<std::string, lampCount>& labels() const { return m_labels; }
    double tick() const { return m_tick; }
    void setLamps(const std::array<bool, lampCount>& lit, double tick);

private:
    void setLabel(std::size_t i, std::uint64_t number);

    RandomSource& m_random;
    std::array<bool, lampCount> m_lit {};
    std::array<std::string, lampCount> m_labels;
    double m_tick = 0; // seconds since the last lamp step
    gfx::Path m_path;
};

} // namespace glimmer
