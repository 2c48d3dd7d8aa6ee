#pragma once

#include "Gfx/Color.hpp"
#include "Gfx/Font.hpp"
#include "Gfx/Geometry.hpp"
#include "Gfx/Path.hpp"

#include <cstdint>
#include <string_view>

namespace gfx {

// Everything the wall draws goes through this interface, in points with the
// origin at the bottom left and y up. The Cairo backend is the real one; a
// recording backend stands in for it in tests. Callers must balance
// save/restore; `CanvasStateSaver` does it for them.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void save() = 0;
    // Brings back the clip, the transform and both colours.
    virtual void restore() = 0;

    virtual void translate(double dx, double dy) = 0;
    virtual void scale(double sx, double sy) = 0;
    virtual void concat(const AffineTransform& m) = 0;

    virtual void setFillColor(Color c) = 0;
    virtual void setStrokeColor(Color c) = 0;

    virtual void fill(const Path& p) = 0;
    virtual void stroke(const Path& p) = 0;
    // Source-over fill of one rectangle with the fill colour.
    virtual void fillRect(const Rect& r) = 0;

    // Both intersect with the current clip.
    virtual void clipToRect(const Rect& r) = 0;
    virtual void clipToPath(const Path& p) = 0;

    // Text sits upright whatever the y-up transform. At a point: the point is
    // the line's bottom-left. In a rect: from the top-left, wrapped at the
    // rect's width and clipped to it.
    virtual void drawText(std::string_view text, Point at, const Font& font, Color color) = 0;
    virtual void drawText(
        std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align = TextAlign::left)
        = 0;
    // A layer that stays the same for many frames (the background and its
    // grid). When `beginCachedLayer` returns true the caller draws the
    // layer's content now and then calls `endCachedLayer`; when it returns
    // false the pixels cached under `key` were painted instead. The layer is
    // opaque and covers `rect`; backends without a cache always say true.
    virtual bool beginCachedLayer(std::uint64_t key, const Rect& rect)
    {
        (void)key;
        (void)rect;
        return true;
    }
    virtual void endCachedLayer() { }

    // Nonzero when the canvas keeps its pixels from one frame to the next:
    // equal tokens promise the pixels are those last drawn under that token,
    // so a caller may repaint only what changed. A canvas that loses them
    // (new size, new scale, new target) takes a new token.
    virtual std::uint64_t pixelsToken() const { return 0; }
    // The smallest rect covering `r` whose edges lie on device pixels.
    virtual Rect pixelAligned(const Rect& r) { return r; }

    // One line's width and height.
    virtual Size measureText(std::string_view text, const Font& font) = 0;
    virtual FontMetrics metrics(const Font& font) = 0;
};

class CanvasStateSaver {
public:
    explicit CanvasStateSaver(Canvas& c)
        : m_canvas(c)
    {
        m_canvas.save();
    }
    ~CanvasStateSaver() { m_canvas.restore(); }
    CanvasStateSaver(const CanvasStateSaver&) = delete;
    CanvasStateSaver& operator=(const CanvasStateSaver&) = delete;

private:
    Canvas& m_canvas;
};

} // namespace gfx
