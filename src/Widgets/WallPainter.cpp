/*
 * Paints the parts of the wall that lie behind, over or in place of its panels. Two stored paths
 * carry over between calls: the grid path is rebuilt only when its geometry changes, while the
 * overlay path is cleared and refilled by each border or box that uses it. Colours are read from
 * the WallLook on each call, so a new theme or urgency needs no reset. The two ink methods report
 * where the alert border and the overlay box may paint, so their margins have to follow the
 * offsets and line widths in the matching draw methods.
 */
#include "Widgets/WallPainter.hpp"

#include "Common/WidgetKindTraits.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>

namespace glimmer {

using gfx::Canvas;
using gfx::Color;
using gfx::Path;
using gfx::Rect;

void WallPainter::drawGrid(Canvas& canvas, const Rect& r0, const WallLook& look, bool showPanelChrome)
{
    Rect r = r0.standardized();
    // Written as a negation so that a width that is not a number is turned away along with zero.
    if (!(r.width > 0))
        return;
    Color grid = look.theme.grid;
    // Set on every call and kept out of the cached path, so neither the theme nor showPanelChrome
    // has to be part of the test below.
    canvas.setStrokeColor(grid.withAlpha(grid.a * (showPanelChrome ? 1.0 : 0.55)));
    if (m_gridPath.isEmpty() || m_gridPathRect != r || m_gridPathPreview != look.isPreview) {
        double s = look.isPreview ? 24 : 48;
        m_gridPath.clear();
        // Both ends count: at a spacing of 48, a rect from 0 to 96 gets lines at 0, 48 and 96, and
        // one from 0 to 100 gets the same three.
        for (double x = r.minX(); x <= r.maxX(); x += s) {
            m_gridPath.moveTo({ x, r.minY() });
            m_gridPath.lineTo({ x, r.maxY() });
        }
        for (double y = r.minY(); y <= r.maxY(); y += s) {
            m_gridPath.moveTo({ r.minX(), y });
            m_gridPath.lineTo({ r.maxX(), y });
        }
        m_gridPath.setLineWidth(0.5);
        m_gridPathRect = r;
        m_gridPathPreview = look.isPreview;
    }
    canvas.stroke(m_gridPath);
}

void WallPainter::drawScanlines(Canvas& canvas, const Rect& r0)
{
    Rect r = r0.standardized();
    canvas.setFillColor(Color::black(0.12));
    // On whole device pixels: a line blended partly into a row is blended a
    // step differently under the clip a partial repaint plays this layer in,
    // which a fractional scale would otherwise show as stale rows.
    for (double y = r.minY(); y < r.maxY(); y += 3) {
        Rect line = canvas.pixelSnapped({ r.minX(), y, r.width, 1 });
        // Snapping can round a line to no height, and then that row is skipped.
        if (line.height > 0)
            canvas.fillRect(line);
    }
}

void WallPainter::drawPanelFill(
    Canvas& canvas, WidgetKind kind, const Rect& frame, TerminalChromeStyle terminalChrome, const ThemePalette& theme)
{
    // The terminal fill covers the whole frame, while the chrome fill is cut to chromeRect, the
    // same rectangle Wireframe3DWidget::draw uses for its chrome, so fill and chrome line up.
    switch (traits(kind).fill) {
    case PanelFill::terminalFrame:
        DrawUtil::drawTerminalFill(canvas, frame.standardized(), terminalChrome, theme);
        break;
    case PanelFill::panelChrome:
        DrawUtil::drawPanelFill(canvas, chromeRect(kind, frame), theme);
        break;
    case PanelFill::none:
        break;
    }
}

void WallPainter::drawAlertBorder(Canvas& canvas, const Rect& bounds, const WallLook& look)
{
    m_overlayPath.clear();
    // Centred 2 points in with a width of 3, the stroke stays wholly inside the bounds. A change
    // to either number has to be carried over to the band in alertBorderInk.
    m_overlayPath.appendRect(bounds.inset(2, 2));
    m_overlayPath.setLineWidth(3);
    canvas.setStrokeColor(look.theme.urgencyColor(look.urgency).withAlpha(0.55));
    canvas.stroke(m_overlayPath);
}

void WallPainter::drawWarningInPanel(
    Canvas& canvas, const Rect& r0, const ScenarioEffects& effects, const WallLook& look, std::string_view statusPhrase)
{
    // The title is dereferenced further down, so this test has to come first; without a title not
    // even the box is painted.
    if (!effects.overlayTitle)
        return;
    Rect r = r0.standardized();
    const ThemePalette& t = look.theme;
    Color bg = effects.overlayFlash ? t.danger.withAlpha(0.94) : t.urgencyColor(look.urgency).withAlpha(0.88);
    double radius = t.useLCARSChrome ? 10 : 3;
    Path& box = m_overlayPath;
    // The path may still hold the alert border or another box, which would be painted again here.
    box.clear();
    box.appendRoundedRect(r, radius, radius);
    canvas.setFillColor(bg);
    canvas.fill(box);
    box.setLineWidth(2);
    canvas.setStrokeColor(t.text.withAlpha(0.85));
    canvas.stroke(box);
    DrawUtil::drawCornerBrackets(canvas, r.inset(4, 4), t.background.withAlpha(0.9), 14);

    // Text grows with the panel between fixed limits: a height of 150 gives a title of 18 and a
    // detail of 12, while 200 would give 24 and 16 and is held to 22 and 15.
    double header = 12, title = std::min(std::max(0.12 * r.height, 15.0), 22.0),
           detail = std::min(std::max(0.08 * r.height, 12.0), 15.0);
    if (look.isPreview) {
        header = 10;
        title = 13;
        detail = 10;
    }
    double x = r.minX() + 14, w = r.width - 28;
    DrawUtil::label(canvas, "\u26A0 WARNING", { x, r.maxY() - 32, w, 16 }, t, header, t.background.withAlpha(0.75));
    // The title's row starts 4 above the middle and the detail's row ends 6 below it at any text
    // size, so the two keep 10 points between them.
    DrawUtil::label(canvas, *effects.overlayTitle, { x, r.midY() + 4, w, title + 6 }, t, title, t.background);
    if (effects.overlayDetail)
        DrawUtil::label(canvas, *effects.overlayDetail, { x, r.midY() - detail - 10, w, detail + 4 }, t, detail,
            t.background.withAlpha(0.9));
    DrawUtil::label(canvas, statusPhrase, { x, r.minY() + 14, w, 16 }, t, header, t.background.withAlpha(0.7));
}

void WallPainter::alertBorderInk(const Rect& bounds, std::vector<Rect>& out)
{
    // The stroke runs 0.5 to 3.5 points in from each edge; 5 leaves room
    // for antialiasing.
    Rect b = bounds.standardized();
    const double band = 5;
    // The strips overlap in the corners, so whoever adds up their areas counts those squares
    // twice. Earlier entries in the list are kept.
    out.push_back({ b.minX(), b.minY(), b.width, band });
    out.push_back({ b.minX(), b.maxY() - band, b.width, band });
    out.push_back({ b.minX(), b.minY(), band, b.height });
    out.push_back({ b.maxX() - band, b.minY(), band, b.height });
}

Rect WallPainter::scenarioOverlayBox(const Rect& r0, const WallLook& look)
{
    Rect r = r0.standardized();
    // On a wall 800 wide the box takes 55 percent, 440; at 1000 that would be 550, so the limit of
    // 520 applies.
    double w = std::min(look.isPreview ? 280.0 : 520.0, 0.55 * r.width);
    double h = look.isPreview ? 52 : 78;
    // The offset includes the box's own height: 110 less 78 leaves 32 points between the box and
    // the maxY edge, and 70 less 52 leaves 18 in a preview.
    return { r.midX() - w / 2, r.maxY() - (look.isPreview ? 70 : 110), w, h };
}

Rect WallPainter::scenarioOverlayInk(const Rect& r, const WallLook& look)
{
    // The brackets sit 4 points out with strokes of 1.2; a point more for
    // antialiasing.
    return scenarioOverlayBox(r, look).inset(-6, -6);
}

void WallPainter::drawScenarioOverlay(
    Canvas& canvas, const Rect& r0, const ScenarioEffects& effects, const WallLook& look)
{
    if (!effects.overlayVisible || !effects.overlayTitle)
        return;
    const ThemePalette& t = look.theme;
    Rect box = scenarioOverlayBox(r0, look);

    Color fill = effects.overlayFlash ? t.danger.withAlpha(0.92) : t.urgencyColor(look.urgency).withAlpha(0.82);
    Path& p = m_overlayPath;
    p.clear();
    p.appendRoundedRect(box, 6, 6);
    canvas.setFillColor(fill);
    canvas.fill(p);
    p.setLineWidth(2);
    canvas.setStrokeColor(t.background.withAlpha(0.35));
    canvas.stroke(p);
    // Drawn outside the box, these brackets reach farther than its outline and so set the margin
    // in scenarioOverlayInk. Moving them out or thickening them means widening that margin.
    DrawUtil::drawCornerBrackets(canvas, box.inset(-4, -4), t.text.withAlpha(0.8), 12);

    DrawUtil::label(canvas, *effects.overlayTitle, { box.minX() + 14, box.maxY() - 28, box.width - 28, 20 }, t,
        look.isPreview ? 12 : 16, t.background);
    if (effects.overlayDetail)
        DrawUtil::label(canvas, *effects.overlayDetail, { box.minX() + 14, box.minY() + 12, box.width - 28, 18 }, t,
            look.isPreview ? 10 : 13, t.background.withAlpha(0.9));
}

} // namespace glimmer
