/*
 * Keeps a running clock and, while urgency is critical, turns it into a two-phase flag that picks
 * the strip's fill at draw time, so the pulse moves only as updates arrive.
 */
#include "Widgets/BannerWidget.hpp"

#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

void BannerWidget::update(double d, const RenderContext& c)
{
    m_t += d;
    if (c.urgency != UrgencyLevel::critical) {
        m_flash = false;
        return;
    }
    double phase = std::floor(flashRate * m_t);
    // At 0.3 s the phase is 0, which is even, so the plain urgency colour shows; at 0.7 s it is 1
    // and the tint shows.
    m_flash = std::isfinite(phase) && std::fmod(phase, 2.0) == 0;
}

gfx::Color BannerWidget::fillColor(const RenderContext& c) const
{
    gfx::Color u = c.theme.urgencyColor(c.urgency);
    if (c.urgency != UrgencyLevel::critical || m_flash)
        return u;
    // A channel at 0.5 becomes 0.7 and one at 1 stays 1.
    auto lighten = [](double v) { return v + (1 - v) * flashTint; };
    return gfx::Color::rgb(lighten(u.r), lighten(u.g), lighten(u.b), u.a);
}

void BannerWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    const ThemePalette& theme = c.theme;
    m_path.clear();
    if (theme.useLCARSChrome)
        m_path.appendRoundedRect(r, r.height / 2, r.height / 2);
    else
        m_path.appendRect(r);
    canvas.setFillColor(fillColor(c).withAlpha(0.9));
    canvas.fill(m_path);

    std::string_view text = c.bannerText ? *c.bannerText : c.statusPhrase;
    double inset = std::max((r.height - 18) / 2, 0.0);
    DrawUtil::label(canvas, text, r.inset(12, inset), theme, c.isPreview ? 12 : 15, theme.background);
}

} // namespace glimmer
