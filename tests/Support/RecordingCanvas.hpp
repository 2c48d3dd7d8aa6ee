#pragma once

#include "Gfx/Canvas.hpp"

#include <string>
#include <vector>

namespace gfx {

// Logs every drawing call instead of drawing, so tests can check what was
// drawn, in which colour and in which order. Text is measured with a fixed
// advance of 0.6 em per character and a line of 1.2 em.
class RecordingCanvas final : public Canvas {
public:
    enum class Kind {
        save,
        restore,
        translate,
        scale,
        concat,
        fill,
        stroke,
        fillRect,
        clipRect,
        clipPath,
        text,
        textInRect
    };
    struct Op {
        Kind kind;
        Color color; // fill colour for fills, stroke colour for strokes, text colour
        Rect rect; // fillRect, clips, textInRect
        Point point; // text at a point; translate / scale amounts
        std::string text;
        // Text in a rect: the lines that show, wrapped at the rect's width
        // with the advance above. Only lines that fit whole show, but the
        // first always does.
        std::vector<std::string> lines;
        Font font;
        TextAlign align = TextAlign::left;
        double lineWidth = 0;
        std::vector<Path::Element> elements;
        AffineTransform transform; // the transform in force when the op was made
    };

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
    void drawText(std::string_view text, const Rect& in, const Font& font, Color color,
        TextAlign align = TextAlign::left) override;
    Size measureText(std::string_view text, const Font& font) override;
    FontMetrics metrics(const Font& font) override;

    const std::vector<Op>& ops() const { return m_ops; }
    void clear() { m_ops.clear(); }
    int depth() const { return static_cast<int>(m_stack.size()); }

    // Every op of one kind, in order.
    std::vector<Op> opsOf(Kind k) const;
    // The texts drawn, in order.
    std::vector<std::string> texts() const;

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        AffineTransform transform;
    };
    Op make(Kind k) const;

    State m_state;
    std::vector<State> m_stack;
    std::vector<Op> m_ops;
};

} // namespace gfx
