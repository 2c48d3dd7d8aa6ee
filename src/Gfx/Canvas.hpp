#pragma once

#include "Gfx/Color.hpp"
#include "Gfx/Font.hpp"
#include "Gfx/Geometry.hpp"
#include "Gfx/Path.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

    // Many small rounded rects (radius 0: plain rects) that never share a
    // pixel, each filled in the colour its `colourOf` entry picks from
    // `colours`, or not at all (`noColour`). The picture is that of one fill
    // per colour, colour 0 first, which is what this default does; a backend
    // may keep the cells' coverage for as long as the rects and the transform
    // stay the same, so only the colours cost anything from frame to frame.
    static constexpr std::uint8_t noColour = 0xff;
    virtual void fillCells(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours);
    // The same for a few cells of a grid drawn alone, once: a backend need
    // keep nothing of them.
    virtual void fillCellsOnce(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours)
    {
        fillCells(cells, radius, colourOf, colours);
    }
    // The plain route: one fill for each colour whose bit is set in `which`.
    void fillCellsByColour(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours, std::uint64_t which = ~std::uint64_t { 0 });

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
    // The same text at each point (its bottom-left) in one colour: what
    // drawing it at each point in turn gives, in one call. Copies must not
    // overlap one another.
    virtual void drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color);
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

    // A copy of the pixels under `r`, kept in slot `slot` and later written
    // back unchanged, so a caller that knows the first part of a drawing is
    // the same as when it was kept may put it back instead of drawing it.
    // `r` is in the frame's points whatever the transform and the clip, and
    // should lie on device pixels. A picture is put back only into the rect
    // it was kept from. Canvases that keep no pixels say false.
    virtual bool keepPicture(std::size_t slot, const Rect& r)
    {
        (void)slot;
        (void)r;
        return false;
    }
    virtual bool putPictureBack(std::size_t slot, const Rect& r)
    {
        (void)slot;
        (void)r;
        return false;
    }
    // Only the part of the picture kept of `r` under `part`, which lies
    // inside `r` on device pixels: where a caller knows the rest of the rect
    // already holds what the picture would put back.
    virtual bool putPicturePartBack(std::size_t slot, const Rect& r, const Rect& part)
    {
        (void)slot;
        (void)r;
        (void)part;
        return false;
    }
    // Copies the pixels under `part` into the picture already kept of `r`,
    // for a caller that knows the rest of the picture still matches what
    // the pixels would be; false, with the slot emptied, where it cannot.
    virtual bool keepPicturePart(std::size_t slot, const Rect& r, const Rect& part)
    {
        (void)slot;
        (void)r;
        (void)part;
        return false;
    }
    // Hands back the storage of every kept picture. A slot's storage only
    // grows while its pictures change size, so a caller that moves on to
    // other rects (a new layout) lets the old ones go.
    virtual void releasePictures() { }
    // Hands back one slot's storage: a caller that no longer keeps pictures
    // there lets it go.
    virtual void dropPicture(std::size_t slot) { (void)slot; }
    // The bytes the kept pictures hold, storage not in use included. They
    // never hold more than `pictureBudget()`: a picture that would take
    // them past it is refused, so a caller that keeps many ranks them and
    // asks for the ones worth their bytes.
    virtual std::size_t pictureBytes() const { return 0; }
    virtual std::size_t pictureBudget() const { return 0; }
    // The bytes a picture of `r` takes.
    virtual std::size_t pictureSize(const Rect& r) const
    {
        (void)r;
        return 0;
    }

    // A second canvas over the same pixels, for another thread to draw with
    // while this one draws too: the two must touch disjoint pixels. It
    // starts in the frame's first state, shares this canvas's pictures and
    // token, and stays good until this canvas's next frame begins. Null
    // where the canvas has none to give (no image of its own, a cached
    // layer open).
    virtual Canvas* sideCanvas() { return nullptr; }

    // Nonzero when the canvas keeps its pixels from one frame to the next:
    // equal tokens promise the pixels are those last drawn under that token,
    // so a caller may repaint only what changed. A canvas that loses them
    // (new size, new scale, new target) takes a new token.
    virtual std::uint64_t pixelsToken() const { return 0; }
    // True when the canvas keeps 8 bits a channel and blends every colour
    // as its `Color::pixelKey`, so colours with the same key draw the same
    // pixels and a recording may count them alike.
    virtual bool blendsPixelKeys() const { return false; }
    // The smallest rect covering `r` whose edges lie on device pixels.
    virtual Rect pixelAligned(const Rect& r) { return r; }
    // How wide one device pixel is, in points.
    virtual double pixelWidth() const { return 1; }
    // `r` with each edge moved to the device pixel edge nearest to it; may
    // come out empty where `r` is under a pixel across.
    virtual Rect pixelSnapped(const Rect& r) { return r; }

    // A box, from the foot of the line `drawText` at a point draws `text`
    // on, that holds every pixel the text inks at any point under the
    // frame's own transform; none when the canvas cannot tell.
    virtual std::optional<Rect> textInkBox(std::string_view text, const Font& font)
    {
        (void)text;
        (void)font;
        return std::nullopt;
    }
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
