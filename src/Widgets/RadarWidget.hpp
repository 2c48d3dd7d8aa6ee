#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <vector>

namespace glimmer {

// The radar scope: range rings, a clockwise sweep with its wedge, and
// contacts that shift and brighten each time the sweep passes them. An
// involved peak speeds the sweep up and brings new contacts.
class RadarWidget final : public WidgetRendering {
public:
    struct Blip {
        double angle; // radians
        double radius; // fraction of the scope radius
        double intensity; // 0.45...1
    };

    explicit RadarWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::radar; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    const std::vector<Blip>& blips() const { return m_blips; }
    double angle() const { return m_angle; }
    double lastAngle() const { return m_lastAngle; }
    bool seeded() const { return m_seeded; }
    // Puts the sweep and the contacts where tests and snapshots need them;
    // an empty list is made afresh on the next update.
    void setSweep(double angle, const std::vector<Blip>& blips);

private:
    RandomSource& m_random;
    std::vector<Blip> m_blips;
    double m_angle = 0; // radians, 0...2π
    double m_lastAngle = 0; // radians, before the latest update
    bool m_seeded = false;
    gfx::Path m_path;
    std::string m_title;
};

} // namespace glimmer
