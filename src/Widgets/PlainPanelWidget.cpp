/*
 * Draws the chrome first so that the optional name, in a box inset 8 points from either side, lies
 * over it.
 */
#include "Widgets/PlainPanelWidget.hpp"

#include "Widgets/DrawUtil.hpp"

namespace glimmer {

void PlainPanelWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, in, m_kind, c);
    if (c.showTitle)
        DrawUtil::label(canvas, toString(m_kind), { in.minX() + 8, in.maxY() - 20, in.width - 16, 14 }, c.theme, 10,
            DrawUtil::panelAccent(m_kind, c).withAlpha(0.8));
}

} // namespace glimmer
