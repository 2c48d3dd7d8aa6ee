#pragma once

#include "Gfx/Cairo/BoxFill.hpp"
#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/CellFill.hpp"
#include "Gfx/Cairo/PixelPictures.hpp"
#include "Gfx/Cairo/PolygonFill.hpp"
#include "Gfx/Cairo/RectFill.hpp"
#include "Gfx/Cairo/TextInk.hpp"
#include "Gfx/Cairo/ThinStroke.hpp"
#include "Gfx/Canvas.hpp"

#include <memory>
#include <mutex>
#include <vector>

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

    // Draws into `surface` from the next frame on: a surface of the same
    // size that holds the same pixels, so that what the canvas keeps (its
    // cached layer, its pictures, its pixels token) stays good. Between
    // frames only.
    void retarget(cairo_surface_t* surface);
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
    void fillCells(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours) override;
    void fillCellsOnce(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours) override;
    void clipToRect(const Rect& r) override;
    void clipToPath(const Path& p) override;
    void drawText(std::string_view text, Point at, const Font& font, Color color) override;
    void drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color) override;
    void drawText(std::string_view text, const Rect& in, const Font& font, Color color,
        TextAlign align = TextAlign::left) override;
    bool beginCachedLayer(std::uint64_t key, const Rect& rect) override;
    void endCachedLayer() override;
    std::optional<Rect> textInkBox(std::string_view text, const Font& font) override;
    Size measureText(std::string_view text, const Font& font) override;
    FontMetrics metrics(const Font& font) override;
    bool keepPicture(std::size_t slot, const Rect& r) override;
    bool putPictureBack(std::size_t slot, const Rect& r) override;
    bool putPicturePartBack(std::size_t slot, const Rect& r, const Rect& part) override;
    bool keepPicturePart(std::size_t slot, const Rect& r, const Rect& part) override;
    void releasePictures() override;
    void dropPicture(std::size_t slot) override;
    std::size_t pictureBytes() const override;
    std::size_t pictureBudget() const override;
    std::size_t pictureSize(const Rect& r) const override;
    // Half the image unless told: a picture kept of every panel would
    // otherwise add up to a second copy of the screen.
    void setPictureBudget(std::size_t bytes);
    // Its own context, text and stroke scratch over an image that aliases
    // the target's pixels, made on first use.
    Canvas* sideCanvas() override;
    std::uint64_t pixelsToken() const override { return m_pixelsToken; }
    bool blendsPixelKeys() const override { return m_eightBitTarget; }
    Rect pixelAligned(const Rect& r) override;
    double pixelWidth() const override { return m_scale > 0 ? 1 / m_scale : 1; }
    Rect pixelSnapped(const Rect& r) override;

    cairo_t* context() const { return m_cr; }
    const CellFill& cellFill() const { return m_cellFill; }

    // Replaces the context's path with `p`.
    static void appendPath(cairo_t* cr, const Path& p);

private:
    // The pictures, kept by whichever of a canvas and its side canvas
    // plays the panel: both may reach them at once.
    struct SharedPictures {
        std::mutex lock;
        PixelPictures store;
    };
    struct Side;
    CairoCanvas(cairo_surface_t* surface, TextRenderer& text, std::shared_ptr<SharedPictures> pictures);
    // Clip, transform and colours as a frame starts.
    void resetFrameState();
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        bool clipped = false;
        // The clip as one box of device pixels, fractions and all, when
        // every clip so far was a rect under a transform without rotation.
        bool clipIsBox = false;
        Rect clipBox;
    };
    // The clip's box when it is one, for the fill and stroke routes.
    const Rect* clipBox() const { return m_state.clipIsBox ? &m_state.clipBox : nullptr; }
    // Whether the clip is one box whose edges fall inside pixels.
    bool clipCutsPixels() const;
    void appendPath(const Path& p) { appendPath(m_cr, p); }
    // The cells of the colours in `which`, colour by colour, each rounded
    // cell filled alone by the box route where it takes it, else by Cairo:
    // the pixels the cell masks give, however many cells go at once.
    void fillCellsAlone(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours, std::uint64_t which = ~std::uint64_t {});
    void fillCellsKept(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours, bool keep);
    // Copies the cached layer onto the target at its pixel box.
    void paintLayer();
    // `r`, in the frame's points, as a box of the target's pixels.
    PixelPictures::Box frameBox(const Rect& r) const;
    bool layerOpen() const { return m_cr != m_targetCr.get(); }

    CairoPtr m_targetCr;
    // Where drawing goes: the target's context, or the layer's while a
    // cached layer is drawn.
    cairo_t* m_cr;
    cairo_surface_t* m_target;
    TextRenderer& m_text;
    double m_heightPoints = 0;
    double m_scale = 1;

    // One cached opaque layer, drawn through its own context and copied onto
    // the target while its key and the frame geometry stay the same.
    CairoSurfacePtr m_layer;
    CairoPtr m_layerCr;
    std::uint64_t m_layerKey = 0;
    int m_layerX = 0, m_layerY = 0, m_layerW = 0, m_layerH = 0; // device pixels
    double m_layerHeightPoints = 0;
    double m_layerScale = 0;
    std::size_t m_layerDepth = 0;
    bool m_layerPutOff = false; // the first large layer was drawn straight onto the target
    bool m_directLayer = false; // and is being drawn now
    // A new one for each canvas and each change of frame geometry.
    std::uint64_t m_pixelsToken;
    bool m_eightBitTarget;
    State m_state;
    std::vector<State> m_stack;
    ThinStroke m_thinStroke;
    BoxFill m_boxFill;
    RectFill m_rectFill;
    Path m_cellPath; // one cell filled alone, its storage kept
    PolygonFill m_polygonFill;
    CellFill m_cellFill;
    TextInk m_textInk;
    std::shared_ptr<SharedPictures> m_pictures;
    std::unique_ptr<Side> m_side;
};

} // namespace gfx
