#pragma once

#include "Gfx/Canvas.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer::DrawUtil {

// A path borrowed for one shape, reused across frames so helpers do not
// allocate. Borrowing is nested: a helper that calls another between building
// and stroking its path gets a path of its own, never its caller's.
class ScratchPath {
public:
    ScratchPath();
    ~ScratchPath();
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;

    gfx::Path& operator*() { return m_path; }
    gfx::Path* operator->() { return &m_path; }

private:
    gfx::Path& m_path;
};

// One line of theme-styled text from the rect's top-left. Sizes that are not
// numbers draw at 12; a text wider than the rect steps its size down to fit,
// but never below 8 points, and past that wraps, showing the lines that fit.
void label(gfx::Canvas& canvas, std::string_view text, const gfx::Rect& in, const ThemePalette& theme, double size,
    std::optional<gfx::Color> color = std::nullopt);

// The font `label` uses at that (already sanitised) size.
gfx::Font labelFont(const ThemePalette& theme, double size);

// Normalises the colour and, in phosphor, forces it into the phosphor green
// by its luminance.
gfx::Color drawColor(gfx::Color c, const ThemePalette* theme = nullptr);

void drawCornerBrackets(gfx::Canvas& canvas, const gfx::Rect& r, gfx::Color color, double length);

void drawTerminalChrome(gfx::Canvas& canvas, const gfx::Rect& r, TerminalChromeStyle style, const ThemePalette& theme,
    UrgencyLevel urgency, bool fillPrepainted = false);
// The fill alone, first step of the terminal frame.
void drawTerminalFill(gfx::Canvas& canvas, const gfx::Rect& r, TerminalChromeStyle style, const ThemePalette& theme);

// A panel takes part in the running story: the context has a beat, the
// effects have one, and they name the panel's kind.
bool isInvolved(WidgetKind kind, const RenderContext& c);

// `prefix + separator + phrase`, kept in `out` and rewritten only when it
// changes, so a steady title costs no allocation.
std::string_view cachedTitle(
    std::string& out, std::string_view prefix, std::string_view separator, std::string_view phrase);

// The title a panel shows: `prefix + separator + phrase` while it takes part
// in the story, `ambient` otherwise. Kept in `cache`, rewritten only when it
// changes, so a steady title costs no allocation.
std::string_view involvedTitle(std::string& cache, WidgetKind kind, const RenderContext& c, std::string_view ambient,
    std::string_view prefix, std::string_view separator = "");

// The point size of panel titles: smaller in the preview.
double titleSize(const RenderContext& c);

// Where a panel's title sits: a band `height` points high whose bottom is
// `drop` points below the panel's top, `inset` points in from its left. It is
// as wide as the panel less both insets, at most `maxWidth`: a fixed-width
// title band never reaches past a narrow panel's edge.
struct TitleBand {
    double inset = 8;
    double drop = 18;
    double height = 16;
    double maxWidth = std::numeric_limits<double>::infinity();
};
gfx::Rect titleRect(const gfx::Rect& panel, const TitleBand& band = {});

// A panel title in its band, at the title size, in `color` or muted text.
void drawTitle(gfx::Canvas& canvas, std::string_view text, const gfx::Rect& panel, const RenderContext& c,
    std::optional<gfx::Color> color = std::nullopt, const TitleBand& band = {});

// Involved panels follow the story's urgency; the others stay nominal.
UrgencyLevel panelUrgency(WidgetKind kind, const RenderContext& c);
gfx::Color panelAccent(WidgetKind kind, const RenderContext& c);

// The frame most widgets draw first: a filled, stroked panel when the layout
// has chrome, corner brackets when it has none but the panel is focused.
void drawPanelChrome(gfx::Canvas& canvas, const gfx::Rect& r, WidgetKind kind, const RenderContext& c);
// The fill alone, first step of the panel chrome when the layout has chrome.
void drawPanelFill(gfx::Canvas& canvas, const gfx::Rect& r, const ThemePalette& theme);

} // namespace glimmer::DrawUtil
