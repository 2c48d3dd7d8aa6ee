/*
 * Draws circuit board parts from flat fills and thin strokes, picking shapes by the part's kind
 * and colours mainly from the theme. Control enters at draw, which paints the body, lays the
 * details over it in painting order and ends with brackets when the part is faulted. The filling
 * helpers share m_path and clear it on entry, so a shape being built there must be painted before
 * one of them is called. Sizes given as fractions scale with the body, while plain numbers stay
 * fixed however large the part is.
 */
#include "Widgets/CircuitBoard/ComponentPainter.hpp"

#include "Widgets/DrawUtil.hpp"

#include <algorithm>

namespace glimmer {

using gfx::Color;
using gfx::Rect;

namespace {
    // The calibrated colours of real parts, brown resistors and blue cans,
    // which phosphor replaces with its own greens.
    constexpr Color part(double r, double g, double b) { return Color::rgb(r, g, b, 0.95); }
}

// The outer max wins over everything else, so a tiny chip still gets 8 points even if its name
// then overhangs the body. A short side of 40 gives 11.2, which a preview cuts to 10; a short side
// of 20 gives 5.6 and ends at 8.
double ComponentPainter::chipLabelSize(const Rect& body, bool isPreview)
{
    double s = isPreview ? 10 : 12;
    return std::max(std::min(std::min(body.w(), body.h()) * 0.28, s), 8.0);
}

void ComponentPainter::fillRect(gfx::Canvas& canvas, const Rect& r, Color color)
{
    m_path.clear();
    m_path.appendRect(r);
    canvas.setFillColor(color);
    canvas.fill(m_path);
}

void ComponentPainter::fillRounded(gfx::Canvas& canvas, const Rect& r, double radius, Color color)
{
    m_path.clear();
    m_path.appendRoundedRect(r, radius, radius);
    canvas.setFillColor(color);
    canvas.fill(m_path);
}

void ComponentPainter::fillOval(gfx::Canvas& canvas, const Rect& r, Color color)
{
    m_path.clear();
    m_path.appendOval(r);
    canvas.setFillColor(color);
    canvas.fill(m_path);
}

// Half the measured size is taken off the body's centre to get the text's starting corner. Nothing
// is clipped or shrunk here, so text wider than the body sticks out equally at both sides.
void ComponentPainter::drawCentredText(
    gfx::Canvas& canvas, std::string_view text, const Rect& body, const gfx::Font& font, Color color)
{
    gfx::Size size = canvas.measureText(text, font);
    canvas.drawText(text, gfx::Point { body.midX() - size.width / 2, body.midY() - size.height / 2 }, font, color);
}

// The band starts 28% of the length in from the end and is 18% thick, leaving 10% of body colour
// beyond it. On a part 20 long it starts 5.6 from the end, is 3.6 thick and leaves 2.
void ComponentPainter::drawCathodeBand(
    gfx::Canvas& canvas, const CircuitBoard::Component& c, const Rect& b, Color color)
{
    double w = b.w(), h = b.h();
    if (c.horizontal)
        fillRect(canvas, { b.maxX() - 0.28 * w, b.minY(), 0.18 * w, h }, color);
    else
        fillRect(canvas, { b.minX(), b.maxY() - 0.28 * h, w, 0.18 * h }, color);
}

// All pins of a chip go into one path and one fill: they never touch, so
// the picture is that of one fill per pin at a fraction of the cost.
void ComponentPainter::drawChipPins(gfx::Canvas& canvas, const CircuitBoard::Component& c, const Rect& b, Color color)
{
    double w = b.w(), h = b.h();
    m_path.clear();
    if (c.kind == CompKind::icQFP) {
        // Pins are shared among four sides, with at least four a side. The division drops any
        // remainder, so 18 pins also give four a side. Orientation plays no part for this kind.
        int n = c.pins < 16 ? 4 : c.pins / 4;
        for (int i = 1; i <= n; ++i) {
            // Dividing by n + 1 spaces the pins evenly and keeps them off the corners: four pins
            // sit at 0.2, 0.4, 0.6 and 0.8 of the side. Subtracting 0.9, half the pin's width,
            // centres each one on its spot.
            double f = static_cast<double>(i) / (n + 1);
            m_path.appendRect({ b.minX() + f * w - 0.9, b.maxY(), 1.8, 4.2 });
            m_path.appendRect({ b.minX() + f * w - 0.9, b.minY() - 4.2, 1.8, 4.2 });
            m_path.appendRect({ b.maxX(), b.minY() + f * h - 0.9, 4.2, 1.8 });
            m_path.appendRect({ b.minX() - 4.2, b.minY() + f * h - 0.9, 4.2, 1.8 });
        }
    } else {
        // Only two opposite sides carry pins here, so 14 pins give seven a side, and anything
        // under four still shows two a side.
        int n = c.pins < 4 ? 2 : c.pins / 2;
        double len = c.kind == CompKind::icDIP ? 4.2 : 3.2;
        for (int i = 1; i <= n; ++i) {
            double f = static_cast<double>(i) / (n + 1);
            // The rows run along the long sides: above and below a horizontal chip, left and right
            // of an upright one.
            if (c.horizontal) {
                m_path.appendRect({ b.minX() + f * w - 1.1, b.maxY(), 2.2, len });
                m_path.appendRect({ b.minX() + f * w - 1.1, b.minY() - len, 2.2, len });
            } else {
                m_path.appendRect({ b.maxX(), b.minY() + f * h - 1.1, len, 2.2 });
                m_path.appendRect({ b.minX() - len, b.minY() + f * h - 1.1, len, 2.2 });
            }
        }
    }
    canvas.setFillColor(color);
    canvas.fill(m_path);
}

void ComponentPainter::draw(
    gfx::Canvas& canvas, const CircuitBoard::Component& c, const Rect& body, const RenderContext& ctx)
{
    const ThemePalette& t = ctx.theme;
    // The offsets below count from the min and max edges and assume a width and height that are
    // not negative, so a flipped rectangle is put right first.
    const Rect b = body.standardized();
    const double w = b.w(), h = b.h();
    const bool phosphor = t.kind == ThemeKind::phosphor;
    const Color faultColor = t.danger.withAlpha(0.85);
    // A fault recolours the body alone. Pins, caps, bands and labels keep their usual colours, so
    // the kind can still be recognised.
    auto bodyColor = [&](Color normal) { return c.fault ? faultColor : normal; };

    switch (c.kind) {
    case CompKind::icDIP:
    case CompKind::icSOIC:
    case CompKind::icQFP: {
        fillRounded(canvas, b, 2, bodyColor(t.panelStroke.withAlpha(0.92)));
        drawChipPins(canvas, c, b, t.primary.withAlpha(0.85));
        // The 5 point dot marks one end of the chip, 3 points in from the left edge or from the
        // top one. In the upright case 8 is that margin plus the dot's own height.
        gfx::Point dot
            = c.horizontal ? gfx::Point { b.minX() + 3, b.midY() - 2.5 } : gfx::Point { b.midX() - 2.5, b.maxY() - 8 };
        fillOval(canvas, { dot.x, dot.y, 5, 5 }, t.accent);
        // The name goes on last, over body and dot, in the background colour so that it stands out
        // from the filled body.
        drawCentredText(canvas, c.label, b, DrawUtil::labelFont(t, chipLabelSize(b, ctx.isPreview)), t.background);
        break;
    }
    case CompKind::resistor: {
        fillRounded(canvas, b, 1.5, bodyColor(phosphor ? t.secondary.withAlpha(0.85) : part(0.55, 0.38, 0.22)));
        Color cap = t.primary.withAlpha(0.9);
        if (c.horizontal) {
            // The end caps take 12% of the length but never less than 2 points, so they stay
            // visible on short parts: a length of 10 would give 1.2 and gets 2, a length of 30
            // gets 3.6.
            double k = std::max(0.12 * w, 2.0);
            fillRect(canvas, { b.minX(), b.minY(), k, h }, cap);
            fillRect(canvas, { b.maxX() - k, b.minY(), k, h }, cap);
            fillRect(canvas, { b.midX() - 1.5, b.minY() + 1, 3, h - 2 }, t.warning.withAlpha(0.8));
        } else {
            double k = std::max(0.12 * h, 2.0);
            fillRect(canvas, { b.minX(), b.minY(), w, k }, cap);
            fillRect(canvas, { b.minX(), b.maxY() - k, w, k }, cap);
            fillRect(canvas, { b.minX() + 1, b.midY() - 1.5, w - 2, 3 }, t.warning.withAlpha(0.8));
        }
        break;
    }
    case CompKind::capCeramic:
        fillRounded(canvas, b, 1, bodyColor(t.secondary.withAlpha(0.85)));
        m_path.clear();
        // Insetting by one point keeps the whole 1 point stroke inside the body, since a stroke
        // spreads half its width to either side of its path.
        m_path.appendRoundedRect(b.inset(1, 1), 1, 1);
        m_path.setLineWidth(1);
        canvas.setStrokeColor(t.accent.withAlpha(0.5));
        canvas.stroke(m_path);
        break;
    case CompKind::capElectrolytic:
        fillOval(canvas, b, bodyColor(phosphor ? t.panelFill.withAlpha(0.95) : part(0.15, 0.2, 0.55)));
        fillRect(canvas, { b.minX() + 0.15 * w, b.minY() + 2, 2, h - 4 }, t.text.withAlpha(0.7));
        fillOval(canvas, { b.midX() - 2, b.maxY() - 5, 4, 3 }, t.primary);
        break;
    case CompKind::diode:
        fillRounded(canvas, b, 1, bodyColor(t.panelStroke.withAlpha(0.9)));
        drawCathodeBand(canvas, c, b, t.warning);
        break;
    case CompKind::led:
        fillRounded(canvas, b, 1, bodyColor(t.danger.withAlpha(0.75)));
        drawCathodeBand(canvas, c, b, t.warning);
        fillOval(canvas, { b.midX() - 2, b.midY() - 2, 4, 4 }, t.accent.withAlpha(0.9));
        break;
    case CompKind::inductor:
        fillRounded(canvas, b, 2, bodyColor(phosphor ? t.mutedText.withAlpha(0.65) : part(0.35, 0.28, 0.18)));
        m_path.clear();
        // The four winding lines are gathered into one path and stroked once. They run bottom to
        // top whichever way the part lies.
        for (double f : { 0.2, 0.4, 0.6, 0.8 }) {
            m_path.moveTo({ b.minX() + f * w, b.minY() + 2 });
            m_path.lineTo({ b.minX() + f * w, b.maxY() - 2 });
        }
        m_path.setLineWidth(1.2);
        canvas.setStrokeColor(t.primary.withAlpha(0.7));
        canvas.stroke(m_path);
        break;
    case CompKind::crystal:
        fillRounded(canvas, b, 2, bodyColor(t.mutedText.withAlpha(0.85)));
        fillOval(canvas, b.inset(0.2 * w, 0.25 * h), t.background.withAlpha(0.5));
        drawCentredText(canvas, "XTAL", b, DrawUtil::labelFont(t, 8), t.background);
        break;
    case CompKind::transistor: {
        m_path.clear();
        m_path.moveTo({ b.minX(), b.minY() });
        m_path.lineTo({ b.maxX(), b.minY() });
        m_path.lineTo({ b.maxX(), b.midY() });
        // The arc carries on from the right edge at mid height over the top to the left edge, and
        // close adds the left side. Its radius comes from the width, so the height of the dome
        // does not follow the body's height.
        m_path.arc({ b.midX(), b.midY() }, w / 2, 0, 180);
        m_path.close();
        canvas.setFillColor(bodyColor(t.panelStroke.withAlpha(0.9)));
        canvas.fill(m_path);
        m_path.clear();
        // The three legs hang 5 points below the body, starting exactly at its lower edge, so they
        // join it without overlapping.
        for (double f : { 0.25, 0.5, 0.75 })
            m_path.appendRect({ b.minX() + f * w - 0.9, b.minY() - 5, 1.8, 5 });
        canvas.setFillColor(t.primary);
        canvas.fill(m_path);
        drawCentredText(canvas, c.label, b, DrawUtil::labelFont(t, 8), t.background);
        break;
    }
    case CompKind::header: {
        fillRect(canvas, b, t.panelStroke.withAlpha(0.85));
        int n = c.pins < 3 ? 2 : c.pins;
        m_path.clear();
        for (int i = 1; i <= n; ++i) {
            // The product is taken in floating point before the division, so the spacing is not
            // rounded to whole numbers.
            double x = b.minX() + w * i / (n + 1);
            m_path.appendRect({ x - 1.5, b.minY() - 3, 3, h + 6 });
        }
        canvas.setFillColor(t.primary);
        canvas.fill(m_path);
        break;
    }
    }

    // Coming after the switch, the brackets lie on top of every kind. Growing the rectangle by 5
    // points takes them past chip pins, which reach out at most 4.2.
    if (c.fault)
        DrawUtil::drawCornerBrackets(canvas, b.inset(-5, -5), t.warning, 7);
}

} // namespace glimmer
