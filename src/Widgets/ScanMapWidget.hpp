#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string>
#include <vector>

namespace glimmer {

// A 6 × 6 grid swept left to right by a wrapping scan line, with a few
// bracketed contacts that drift or change tags as the line passes. An
// involved story relocates them, adds some at a sensors or security peak and
// trims them back when it clears.
class ScanMapWidget final : public WidgetRendering {
public:
    struct Marker {
        double x; // fraction of the plot width, 0 at the left
        double y; // fraction of the plot height, 0 at the bottom
        std::string tag; // four hexadecimal digits
    };
    static constexpr std::size_t seededMarkers = 5;
    // A peak adds contacts only while there are 7 or fewer.
    static constexpr std::size_t maxMarkers = 8;

    explicit ScanMapWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::scanMap; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    const std::vector<Marker>& markers() const { return m_markers; }
    double sweepX() const { return m_sweepX; }
    double lastSweepX() const { return m_lastSweepX; }
    bool seeded() const { return m_seeded; }
    // Puts the sweep and the contacts where tests and snapshots need them.
    void setScan(double sweepX, const std::vector<Marker>& markers);

private:
    RandomSource& m_random;
    std::vector<Marker> m_markers;
    double m_sweepX = 0; // fraction of the plot width, 0...1
    double m_lastSweepX = 0; // before the latest update
    bool m_seeded = false;
    gfx::Path m_path;
    std::string m_title;
};

} // namespace glimmer
