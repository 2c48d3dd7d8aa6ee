/*
 * Shared drawing for the widgets: panel fills and outlines, corner brackets, titles and fitted
 * labels. Colours come from the theme, and whether a panel shows the current urgency depends on
 * the story beat and on the kinds involved in it. Shapes are built in scratch paths borrowed from
 * a per-thread stack, so nested drawing calls never write into each other's path. Fills are kept
 * apart from outlines so that a caller who has already painted the fill can ask for the rest
 * alone.
 */
#include "Widgets/DrawUtil.hpp"

#include "Widgets/FittedText.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace glimmer::DrawUtil {

using gfx::Canvas;
using gfx::Color;
using gfx::Path;
using gfx::Rect;

namespace {
    // Drawing is single-threaded per view, so each thread keeps a stack of paths,
    // one per nesting depth, grown only the first time a depth is reached.
    struct ScratchStack {
        // Held by pointer so that each path keeps its address when the vector grows, because outer
        // borrowers still hold references to theirs.
        std::vector<std::unique_ptr<Path>> paths;
        // The number of paths on loan; those at this index and above are free.
        std::size_t depth = 0;
    };

    ScratchStack& scratchStack()
    {
        thread_local ScratchStack stack;
        return stack;
    }

    // Lends the path at the current depth and raises the depth, so a caller holding the first path
    // and drawing brackets gets the second one used for them. Each loan must be matched by one
    // decrement, which ScratchPath's destructor makes.
    Path& borrowPath()
    {
        ScratchStack& s = scratchStack();
        if (s.depth == s.paths.size())
            s.paths.push_back(std::make_unique<Path>());
        Path& p = *s.paths[s.depth++];
        p.clear();
        return p;
    }

    // A colour that cannot be converted comes out white, so it shows up rather than vanishing.
    Color normalised(Color c) { return c.converted().value_or(Color::white()); }

    constexpr double minLabelSize = 8; // points

    // A size that is infinite or not a number becomes 12 before the floor is applied, and a size
    // of 5 becomes 8.
    double labelSize(double size) { return std::max(std::isfinite(size) ? size : 12, minLabelSize); }
}

ScratchPath::ScratchPath()
    : m_path(borrowPath())
{
}

// Only the depth goes down; the path stays allocated for the next borrower. This works only if
// scratch paths end in the reverse order of their creation and on the thread that made them, as is
// the case for locals.
ScratchPath::~ScratchPath() { --scratchStack().depth; }

gfx::Font labelFont(const ThemePalette& theme, double size)
{
    return theme.monoFontPreferred ? gfx::Font::monospaced(size, gfx::FontWeight::bold)
                                   : gfx::Font::system(size, gfx::FontWeight::semibold);
}

void label(Canvas& canvas, std::string_view text, const Rect& in, const ThemePalette& theme, double size,
    std::optional<Color> color)
{
    // Written as negated comparisons so that a width or height that is not a number also draws
    // nothing.
    if (text.empty() || !(in.width > 1) || !(in.height > 1))
        return;
    gfx::Font font = labelFont(theme, labelSize(size));
    // Labels are one line by design; one wider than its rect steps down to
    // fit rather than wrap away its end, and wraps only past the floor.
    // The fits of the frame's labels stay in a small table, so a steady
    // label is measured once, not every frame.
    thread_local std::array<FittedText, 256> fits;
    // The hash only picks where a fit is kept. Different labels can land on the same slot, so the
    // text, font and width are all passed to fit again.
    std::size_t slot = (std::hash<std::string_view> {}(text) ^ std::hash<double> {}(in.width)
                           ^ (static_cast<std::size_t>(font.family) << 3))
        % fits.size();
    const FittedText::Fit& fit = fits[slot].fit(canvas, text, font, in.width, minLabelSize);
    canvas.drawText(text, in, fit.font, normalised(color.value_or(theme.mutedText)));
}

// Without a theme, or outside phosphor, the colour is only normalised. Phosphor reduces it to a
// brightness and scales one green by that, keeping the alpha: white gives 0.22, 0.98, 0.3, and
// black is lifted to 0.06 so that it does not disappear.
Color drawColor(Color c, const ThemePalette* theme)
{
    Color n = normalised(c);
    if (!theme || theme->kind != ThemeKind::phosphor)
        return n;
    double l = 0.299 * n.r + 0.587 * n.g + 0.114 * n.b;
    l = std::clamp(l, 0.06, 1.0);
    return Color::rgb(0.22 * l, 0.98 * l, 0.3 * l, n.a);
}

// Each corner is an open stroke of two arms, n points long, and all four go into one path. Nothing
// limits n here, so callers keep it small against the rectangle.
void drawCornerBrackets(Canvas& canvas, const Rect& r0, Color color, double n)
{
    Rect r = r0.standardized();
    canvas.setStrokeColor(color);
    ScratchPath scratch;
    Path& p = *scratch;
    p.setLineWidth(1.2);
    double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    p.moveTo({ x0, y1 - n });
    p.lineTo({ x0, y1 });
    p.lineTo({ x0 + n, y1 });
    p.moveTo({ x1 - n, y1 });
    p.lineTo({ x1, y1 });
    p.lineTo({ x1, y1 - n });
    p.moveTo({ x0, y0 + n });
    p.lineTo({ x0, y0 });
    p.lineTo({ x0 + n, y0 });
    p.moveTo({ x1 - n, y0 });
    p.lineTo({ x1, y0 });
    p.lineTo({ x1, y0 + n });
    canvas.stroke(p);
}

void drawTerminalFill(Canvas& canvas, const Rect& r, TerminalChromeStyle style, const ThemePalette& theme)
{
    // The fill is translucent, so painting it twice would show: two coats at 0.5 cover 0.75.
    double fillAlpha = style == TerminalChromeStyle::filled ? 0.5
        : style == TerminalChromeStyle::thinBorder          ? 0.28
                                                            : 0.22;
    ScratchPath scratch;
    Path& fill = *scratch;
    fill.appendRoundedRect(r, 2, 2);
    canvas.setFillColor(theme.panelFill.withAlpha(fillAlpha));
    canvas.fill(fill);
}

void drawTerminalChrome(Canvas& canvas, const Rect& r, TerminalChromeStyle style, const ThemePalette& theme,
    UrgencyLevel urgency, bool fillPrepainted)
{
    Color u = theme.urgencyColor(urgency);
    Rect inner = r.inset(3, 3);
    if (!fillPrepainted)
        drawTerminalFill(canvas, r, style, theme);

    // The scratch path lives only inside the lambda, so it is handed back before the brackets
    // borrow theirs.
    auto outline = [&](Color c, double width) {
        ScratchPath scratch;
        Path& p = *scratch;
        p.appendRect(inner);
        p.setLineWidth(width);
        canvas.setStrokeColor(c);
        canvas.stroke(p);
    };
    switch (style) {
    case TerminalChromeStyle::filled:
        outline(u.withAlpha(0.55), 1);
        // The arms grow with the panel up to a limit: a width of 100 gives 9 points, and from
        // about 133 on they stay at 12.
        drawCornerBrackets(canvas, inner, u.withAlpha(0.85), std::min(0.09 * inner.width, 12.0));
        break;
    case TerminalChromeStyle::thinBorder:
        outline(u.withAlpha(0.7), 0.85);
        drawCornerBrackets(canvas, inner, theme.primary.withAlpha(0.95), std::min(0.1 * inner.width, 14.0));
        break;
    case TerminalChromeStyle::bracketsOnly:
        drawCornerBrackets(canvas, inner, u.withAlpha(0.92), std::min(0.11 * inner.width, 16.0));
        break;
    }
}

// The result views either ambient or the cache, so it lasts only as long as that text is left
// unchanged. An uninvolved widget leaves its cache as it was.
std::string_view involvedTitle(std::string& cache, WidgetKind kind, const RenderContext& c, std::string_view ambient,
    std::string_view prefix, std::string_view separator)
{
    if (!isInvolved(kind, c))
        return ambient;
    return cachedTitle(cache, prefix, separator, c.statusPhrase);
}

double titleSize(const RenderContext& c) { return c.isPreview ? 11 : 14; }

Rect titleRect(const Rect& r, const TitleBand& band)
{
    // On a very narrow panel this can fall to zero or below, in which case label draws nothing.
    double width = std::min(band.maxWidth, r.width - 2 * band.inset);
    return { r.minX() + band.inset, r.maxY() - band.drop, width, band.height };
}

void drawTitle(Canvas& canvas, std::string_view text, const Rect& r, const RenderContext& c, std::optional<Color> color,
    const TitleBand& band)
{
    label(canvas, text, titleRect(r, band), c.theme, titleSize(c), color);
}

// Needs a beat in the context, a beat in the effects and the kind in the involved set. Callers
// that read scenarioBeat after a true result depend on the first of these.
bool isInvolved(WidgetKind kind, const RenderContext& c)
{
    return c.scenarioBeat && c.effects.beat && c.effects.involvedKinds.contains(kind);
}

std::string_view cachedTitle(
    std::string& out, std::string_view prefix, std::string_view separator, std::string_view phrase)
{
    std::string_view current(out);
    std::size_t size = prefix.size() + separator.size() + phrase.size();
    // Compares piece by piece so that an unchanged title builds no string. The length is checked
    // first, which keeps substr in range and means that the three matches together cover the whole
    // text. The pieces must not view out itself, as assign overwrites it.
    if (current.size() != size || !current.starts_with(prefix)
        || current.substr(prefix.size(), separator.size()) != separator || !current.ends_with(phrase)) {
        out.assign(prefix);
        out.append(separator);
        out.append(phrase);
    }
    return out;
}

// Outside a story every panel shows the context's urgency. During one, only the involved kinds do,
// and the rest fall back to nominal so that the affected panels stand out.
UrgencyLevel panelUrgency(WidgetKind kind, const RenderContext& c)
{
    if (!c.scenarioBeat)
        return c.urgency;
    if (c.effects.beat && c.effects.involvedKinds.contains(kind))
        return c.urgency;
    return UrgencyLevel::nominal;
}

Color panelAccent(WidgetKind kind, const RenderContext& c) { return c.theme.urgencyColor(panelUrgency(kind, c)); }

void drawPanelFill(Canvas& canvas, const Rect& r, const ThemePalette& t)
{
    double radius = t.useLCARSChrome ? 10 : 2;
    ScratchPath scratch;
    Path& p = *scratch;
    p.appendRoundedRect(r, radius, radius);
    canvas.setFillColor(t.panelFill.withAlpha(t.useLCARSChrome ? 0.85 : 0.55));
    canvas.fill(p);
}

void drawPanelChrome(Canvas& canvas, const Rect& r, WidgetKind kind, const RenderContext& c)
{
    const ThemePalette& t = c.theme;
    if (c.showPanelChrome) {
        if (!c.panelFillPrepainted)
            drawPanelFill(canvas, r, t);
        // Must match the radius in drawPanelFill, or the outline would leave the edge of the fill
        // at the corners.
        double radius = t.useLCARSChrome ? 10 : 2;
        ScratchPath scratch;
        Path& p = *scratch;
        p.appendRoundedRect(r, radius, radius);
        if (c.focused) {
            p.setLineWidth(2);
            canvas.setStrokeColor(panelAccent(kind, c).withAlpha(1.0));
        } else {
            p.setLineWidth(1);
            canvas.setStrokeColor(t.panelStroke.withAlpha(0.55));
        }
        canvas.stroke(p);
    } else if (c.focused) {
        // With the chrome turned off, focus is shown by brackets alone, and an unfocused panel
        // draws nothing here.
        drawCornerBrackets(canvas, r, panelAccent(kind, c).withAlpha(0.7), 10);
    }
}

} // namespace glimmer::DrawUtil
