#pragma once

#include "Gfx/Canvas.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// Keeps one panel's drawing calls instead of drawing them, so a frame can
// tell which panels drew exactly what they drew last frame and rasterise
// only the others. Text is measured by the canvas the list will be played
// on. Storage is kept across `reset`, so a steady wall records without
// allocating.
class DrawList final : public Canvas {
public:
    // Starts an empty list; `measurer` answers text measuring until the
    // next reset.
    void reset(Canvas& measurer);
    // Empties the list and hands its storage back.
    void release();
    // Plays every call, in order, onto `target`.
    void replay(Canvas& target) const { replay(target, 0, m_cmds.size(), false); }
    // Plays calls [from, to), but those the clips they were recorded under
    // hide whole; with `stateOnly`, only what they do to the
    // clip, the transform, the colours and the saved states, drawing
    // nothing: what a canvas whose pixels already hold them needs.
    void replay(Canvas& target, std::size_t from, std::size_t to, bool stateOnly) const;
    std::size_t size() const { return m_cmds.size(); }
    // How many leading calls both lists hold alike, arguments and all.
    std::size_t commonPrefix(const DrawList& other) const;
    // Whether any of calls [from, to) may put ink on the canvas.
    bool inks(std::size_t from, std::size_t to) const;
    // Where this list's pixels may differ from `other`'s, both lists played
    // over the same pixels: the ink, in both lists, of each call that differs
    // in its arguments or in the colour, transform or clip it is drawn with;
    // of a cells call or a glyph run that differs only in some pieces, those
    // pieces' ink.
    // False, with `out` empty, when the lists are not call for call of one
    // shape, and the difference is not worked out.
    bool changedInk(const DrawList& other, std::vector<Rect>& out) const;
    // A cells call's cells and a glyph run's copies are its pieces, each
    // inking on its own; any other call that inks is one piece, and a call
    // that inks nothing has none.
    std::size_t pieces(std::size_t i) const;
    // Where piece `k` of call `i` may ink; empty for one that inks nothing.
    Rect pieceInk(std::size_t i, std::size_t k) const;
    // The same for every piece of call `i`, worked out once a list; good
    // until the next call to this.
    std::span<const Rect> pieceInks(std::size_t i) const;
    // Plays calls [from, to) onto `target`, every call that sets state but
    // of the pieces only those whose ink, on `target`'s pixels, meets one
    // of `patches`: what a canvas needs that holds the right pixels outside
    // the patches and, inside them, those the calls before `from` leave,
    // when every piece that meets a patch lies inside one.
    void replayPieces(Canvas& target, std::size_t from, std::size_t to, std::span<const Rect> patches) const;
    // True when both lists hold the same calls with the same arguments, so
    // their pixels are the same: every call is in their common prefix.
    bool sameAs(const DrawList& other) const;
    bool empty() const { return m_cmds.empty(); }
    // A rect, in the coordinates the list was recorded in, that holds every
    // pixel the calls may touch: paths with their strokes, joins and
    // antialiasing, text with generous room, all cut by the clips in force.
    // Empty when the list inks nothing.
    const Rect& inkBounds() const { return m_inkBounds; }
    // The same for calls [from, to) alone, each under the transform and
    // clips it was recorded with.
    Rect inkBounds(std::size_t from, std::size_t to) const;
    // Where call `i` alone may ink; empty for a call that inks nothing.
    Rect callInk(std::size_t i) const { return i < m_callInk.size() ? m_callInk[i] : Rect {}; }
    // How far a stroke of `p` may reach past its points: half its width,
    // more at square caps and sharp miter joins.
    static double strokeReach(const Path& p);

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void concat(const AffineTransform& m) override;
    void setFillColor(Color c) override;
    void setStrokeColor(Color c) override;
    void fill(const Path& p) override;
    void stroke(const Path& p) override;
    void fillRect(const Rect& r) override;
    void fillCells(std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf,
        std::span<const Color> colours) override;
    void clipToRect(const Rect& r) override;
    void clipToPath(const Path& p) override;
    void drawText(std::string_view text, Point at, const Font& font, Color color) override;
    void drawText(std::string_view text, const Rect& in, const Font& font, Color color,
        TextAlign align = TextAlign::left) override;
    void drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color) override;
    // Asks the measurer, whose transform is the frame's, while the list's
    // own transform is the identity; else leaves `r` as it is.
    Rect pixelSnapped(const Rect& r) override;
    Size measureText(std::string_view text, const Font& font) override;
    FontMetrics metrics(const Font& font) override;

private:
    enum class Op : std::uint8_t {
        save,
        restore,
        translate,
        scale,
        concat,
        fillColor,
        strokeColor,
        fill,
        stroke,
        fillRect,
        clipRect,
        clipPath,
        textAt,
        textIn,
        cells,
        textAtPoints
    };
    // Where a text drawn at `at` may ink, in user space.
    Rect textInk(std::string_view text, Point at, const Font& font);
    // One call. `v` holds its numbers (a rect, a point, a transform or a
    // colour); paths and texts live in the shared stores, by range.
    struct Cmd {
        Op op;
        std::uint8_t cap = 0, join = 0, align = 0;
        std::uint32_t first = 0, count = 0;
        std::uint32_t space = 0; // a call with pieces: its PieceSpace
        double v[6] {};
        double lineWidth = 0;
        Font font;
        Color color;
        Rect rect() const { return { v[0], v[1], v[2], v[3] }; }
    };
    // Where the calls so far may ink, tracked as they come.
    struct InkState {
        AffineTransform transform;
        Rect clip;
        bool clipped = false;
    };
    // Where the pieces of a cells call or a glyph run ink: the transform and
    // clip they were recorded under and, for a run, one copy's box at the
    // origin.
    struct PieceSpace {
        InkState state;
        Rect one;
    };
    void addInk(const Rect& user);
    void addSpace(Cmd& c, const Rect& one);
    Rect inkIn(const InkState& state, const Rect& user) const;
    // Where a glyph run's copy at `at` may ink.
    Rect copyInk(const PieceSpace& s, Point at) const;
    // The pieces of call `i`, changed against `other`'s, added to `out`;
    // false when the calls differ in more than their pieces.
    bool changedPieces(const DrawList& other, std::size_t i, std::vector<Rect>& out) const;
    // The colour a cells call leaves as the fill colour, if any.
    const Color* leftFill(const Cmd& c) const;
    void clipInk(const Rect& user);
    static Rect pathBounds(const Path& p);
    bool sameCall(const DrawList& other, std::size_t i) const;
    // Calls and colours compare by the pixels they leave: colours by their
    // pixel keys when both lists were made for canvases that blend those.
    bool sameCmd(const Cmd& a, const Cmd& b, bool byKey) const;
    static bool sameColour(Color a, Color b, bool byKey);
    bool byPixelKeys(const DrawList& other) const { return m_pixelKeys && other.m_pixelKeys; }
    static bool isInk(Op op);
    void leaveCellsFill(Canvas& target, const Cmd& c) const;

    Cmd& push(Op op);
    // A call whose numbers start with a rect.
    Cmd& pushRect(Op op, const Rect& r);
    void pushPath(Op op, const Path& p);
    // Gives the call `c` its text, font and colour.
    Cmd& withText(Cmd& c, std::string_view text, const Font& font, Color color);

    std::vector<Cmd> m_cmds;
    std::vector<Rect> m_callInk; // per call: where it may ink, empty for none
    std::vector<Path::Element> m_elements;
    std::string m_text;
    // Cell grids (rects and their colour picks side by side, colours) and
    // the points of glyph runs, by range like the paths.
    std::vector<Rect> m_cells;
    std::vector<std::uint8_t> m_cellColour;
    std::vector<Color> m_colours;
    std::vector<Point> m_points;
    std::vector<PieceSpace> m_spaces;
    // A changed glyph run's points in order, each list's, and the pieces a
    // patched replay draws.
    mutable std::vector<Point> m_sortedA, m_sortedB;
    mutable std::vector<Rect> m_someCells;
    mutable std::vector<std::uint8_t> m_someColours;
    mutable std::vector<Point> m_somePoints;
    // Piece inks by PieceSpace, where worked out: offsets into the inks.
    mutable std::vector<std::uint32_t> m_pieceInkAt;
    mutable std::vector<Rect> m_pieceInks;
    Canvas* m_measurer = nullptr;
    bool m_pixelKeys = false; // the measurer blends colours as their pixel keys
    InkState m_ink;
    std::vector<InkState> m_inkStack;
    // Whether both lists' fill colour, stroke colour and place (transform
    // and clip) agree, saved and restored with the lists' own states.
    struct Agreement {
        bool fill = true, stroke = true, place = true;
    };
    mutable std::vector<Agreement> m_agreements;
    Rect m_inkBounds;
    double m_inkRoom = 1; // points around any ink, for the rasteriser's slop
    mutable Path m_path; // rebuilt for each replayed fill, stroke or clip
};

} // namespace gfx
