#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

namespace glimmer {

// The full-width strip across the top of a wall laid out while a story
// focuses it: one line of dark text on the story's urgency colour. A critical
// strip pulses between the danger colour and a lighter tint of it, once a
// second, so it reads as an alarm without strobing.
class BannerWidget final : public WidgetRendering {
public:
    // Phase changes per second of the critical pulse.
    static constexpr double flashRate = 2;
    // How far the pulse's second colour moves from danger towards white: far
    // enough to see, light enough for the dark text.
    static constexpr double flashTint = 0.4;

    explicit BannerWidget(RandomSource&) { }

    WidgetKind kind() const override { return WidgetKind::banner; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    bool flash() const { return m_flash; }
    double t() const { return m_t; }

    // The strip's colour, before its 0.9 alpha.
    gfx::Color fillColor(const RenderContext& context) const;

private:
    bool m_flash = false; // the bright phase of the critical pulse
    double m_t = 0; // seconds over all updates
    gfx::Path m_path;
};

} // namespace glimmer
