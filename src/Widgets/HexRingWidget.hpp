#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>

namespace glimmer {

// A hex core: three nested hexagons turning (the middle one the other way)
// with dots at their corners, six spokes, a filled core and a pulsing centre
// dot, over an address that changes every 0.8 seconds. No story involves it.
class HexRingWidget final : public WidgetRendering {
public:
    static constexpr double valueInterval = 0.8; // seconds between addresses

    explicit HexRingWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::hexRing; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    double angle() const { return m_angle; }
    double pulse() const { return m_pulse; }
    const std::string& value() const { return m_value; }
    double valueTimer() const { return m_valueTimer; }

    // The closed hexagon through centre + radius at rotation + k × 60°.
    static void hexPath(gfx::Path& path, gfx::Point centre, double radius, double rotation);
    // The centre dot's radius for the scope radius and pulse phase.
    static double centreDotRadius(double radius, double pulse);

private:
    RandomSource& m_random;
    double m_angle = 0; // radians
    double m_pulse = 0; // phase of the centre pulse
    std::string m_value = "7F2A"; // four hexadecimal digits
    double m_valueTimer = 0; // seconds since the value last changed
    std::string m_address; // "ADDR 0x" + value, rebuilt when the value changes
    gfx::Path m_path;
};

} // namespace glimmer
