#pragma once

#include "Gfx/Canvas.hpp"

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

class TextRenderer;

// The real backend. Flips once at the start of a frame so everything above
// it speaks y-up points; `scale` maps points to device pixels.
class CairoCanvas final : public Canvas {
public:
    // Draws into `surface` (which must outlive the canvas) through one
    // long-lived cairo context.
    CairoCanvas(cairo_surface_t* surface, TextRenderer& text);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    // Resets clip, transform and colours for a frame of `heightPoints` points
    // drawn at `scale` pixels per point.
    void beginFrame(double heightPoints, double scale);
    // Lets the text cache age; call after each frame.
    void endFrame();

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void concat(const AffineTransform& m) override;
    void setFillColor(Color c) override { m_state.fill = c; }
    void setStrokeColor(Color c) override { m_state.stroke = c; }
    void fill(const Path& p) override;
    void stroke(const Path& p) override;
    void fillRect(const Rect& r) override;
    void clipToRect(const Rect& r) override;
    void clipToPath(const Path& p) override;
    void drawText(std::string_view text, Point at, const Font& font, Color color) override;
    void drawText(std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align = TextAlign::left) override;
    Size measureText(std::string_view text, const Font& font) override;
    FontMetrics metrics(const Font& font) override;

    cairo_t* context() const { return m_cr; }

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
    };
    void appendPath(const Path& p);

    cairo_t* m_cr;
    TextRenderer& m_text;
    State m_state;
    std::vector<State> m_stack;
};

} // namespace gfx
