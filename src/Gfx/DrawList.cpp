/*
 * Records drawing calls as a flat list of commands and replays them later, whole or in part, on
 * another canvas. Text, path elements, cells and points go into shared stores that the commands
 * index, while a parallel list keeps a rectangle around what each call may ink. To compute those
 * rectangles, recording follows the transform and clip in m_ink, just as a canvas would. Two
 * recordings can then be compared call by call or piece by piece, giving the areas whose pixels
 * may differ, and a replay can be limited to them. reset() must come before recording, as it
 * supplies the measuring canvas and the margin that the rectangles depend on.
 */
#include "Gfx/DrawList.hpp"

#include "Gfx/RectOps.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gfx {

// Clearing keeps the vectors' capacity, so a list recorded again and again soon stops allocating.
// The measurer is kept by pointer and must outlive its use here. The scratch vectors for sorting
// and for partial replays are not cleared, because their users refill them first.
void DrawList::reset(Canvas& measurer)
{
    m_cmds.clear();
    m_callInk.clear();
    m_elements.clear();
    m_text.clear();
    m_cells.clear();
    m_cellColour.clear();
    m_colours.clear();
    m_points.clear();
    m_spaces.clear();
    // This cache is indexed by position in m_spaces, which starts again from zero; an entry left
    // over would hand a new call the inks of an old one.
    m_pieceInkAt.clear();
    m_pieceInks.clear();
    m_measurer = &measurer;
    m_pixelKeys = measurer.blendsPixelKeys();
    // Rasterisers only ink pixels their shapes touch, but flatten curves
    // within a tenth of a pixel and round coordinates to 1/256 of one; half
    // a device pixel covers both at any scale. A point or more would make
    // the focus frames of neighbouring panels, four points apart, meet,
    // and each would be repainted with the other.
    double pixel = measurer.pixelWidth();
    // A pixel width of 0.5 gives a room of 0.25. A width that is zero, negative or not finite says
    // nothing about the pixels, so a whole unit is taken instead.
    m_inkRoom = std::isfinite(pixel) && pixel > 0 ? pixel / 2 : 1;
    m_ink = InkState {};
    m_inkStack.clear();
    m_inkBounds = Rect {};
}

// Gives the memory back, which clear() would not: swapping with an empty temporary leaves the old
// buffer to be freed with it. The measurer and the current ink state stay as they are until the
// next reset().
void DrawList::release()
{
    std::vector<Cmd>().swap(m_cmds);
    std::vector<Rect>().swap(m_callInk);
    std::vector<Path::Element>().swap(m_elements);
    std::string().swap(m_text);
    std::vector<InkState>().swap(m_inkStack);
    std::vector<Rect>().swap(m_cells);
    std::vector<std::uint8_t>().swap(m_cellColour);
    std::vector<Color>().swap(m_colours);
    std::vector<Point>().swap(m_points);
    std::vector<PieceSpace>().swap(m_spaces);
    std::vector<Point>().swap(m_sortedA);
    std::vector<Point>().swap(m_sortedB);
    std::vector<Rect>().swap(m_someCells);
    std::vector<std::uint8_t>().swap(m_someColours);
    std::vector<Point>().swap(m_somePoints);
    std::vector<std::uint32_t>().swap(m_pieceInkAt);
    std::vector<Rect>().swap(m_pieceInks);
    m_inkBounds = Rect {};
}

namespace {
    // The upright box around the transformed rectangle. All four corners are needed, since under a
    // rotation any of them can be the outermost: a unit square turned by 45 degrees gets a box
    // about 1.41 wide.
    Rect transformed(const AffineTransform& t, const Rect& r)
    {
        Point corners[] { t.apply({ r.minX(), r.minY() }), t.apply({ r.maxX(), r.minY() }),
            t.apply({ r.minX(), r.maxY() }), t.apply({ r.maxX(), r.maxY() }) };
        // Seeded from a corner rather than from zero, which would stretch the box to the origin.
        double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const Point& p : corners) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        return { x0, y0, x1 - x0, y1 - y0 };
    }

    // Only the part of the circle an arc sweeps: a dial's half circle
    // bounded as a whole one would reach into the panel below it (or past
    // the screen's edge), and that panel would be repainted with it.
    template <class Add> void addArc(const Path::Element& e, Add& add)
    {
        constexpr double pi = 3.14159265358979323846;
        // An arc element keeps its centre in p, its radius in c1.x and its start and end angles,
        // in degrees, in c2.
        const double r = std::abs(e.c1.x);
        double a0 = e.c2.x * pi / 180, a1 = e.c2.y * pi / 180;
        // Angles run up from the start, or down when clockwise; either way
        // the swept angles are [lo, hi].
        double lo = e.clockwise ? a1 : a0, hi = e.clockwise ? a0 : a1;
        // Without finite angles there is no sweep to follow, and an infinite hi would keep the
        // loop below from ending, so the whole circle is taken.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(r)) {
            add(e.p.x, e.p.y, r);
            return;
        }
        // Lifts hi by whole turns until it is no longer below lo. An arc from 350 to 10 degrees,
        // not clockwise, becomes 350 to 370: a sweep of 20 degrees that passes the compass point
        // at 360.
        if (hi < lo)
            hi += 2 * pi * std::ceil((lo - hi) / (2 * pi));
        if (hi - lo >= 2 * pi) {
            add(e.p.x, e.p.y, r);
            return;
        }
        // The two ends count as plain points, with no radius. For a short sweep between two
        // compass points they are all that bounds the arc.
        add(e.p.x + r * std::cos(lo), e.p.y + r * std::sin(lo), 0);
        add(e.p.x + r * std::cos(hi), e.p.y + r * std::sin(hi), 0);
        // Each compass point the sweep passes is an extreme of the arc.
        for (double q = std::ceil(lo / (pi / 2)) * (pi / 2); q <= hi; q += pi / 2)
            add(e.p.x + r * std::cos(q), e.p.y + r * std::sin(q), 0);
    }
}

// Bounds of the bare geometry, without any line width; stroke() widens them itself. A move counts
// as a point even if nothing is drawn from it, so the box can be too large but not too small. A
// path without points gives an empty rectangle.
Rect DrawList::pathBounds(const Path& p)
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Takes in a circle of radius r around a point, or just the point when r is 0. The first one
    // sets the box instead of widening it, so the zeros above never count.
    auto add = [&](double x, double y, double r) {
        if (!any) {
            x0 = x - r, x1 = x + r, y0 = y - r, y1 = y + r;
            any = true;
            return;
        }
        x0 = std::min(x0, x - r);
        x1 = std::max(x1, x + r);
        y0 = std::min(y0, y - r);
        y1 = std::max(y1, y + r);
    };
    for (const auto& e : p.elements()) {
        switch (e.op) {
        case Path::Op::move:
        case Path::Op::line:
            add(e.p.x, e.p.y, 0);
            break;
        case Path::Op::curve:
            // A cubic stays inside the hull of its control points.
            add(e.p.x, e.p.y, 0);
            add(e.c1.x, e.c1.y, 0);
            add(e.c2.x, e.c2.y, 0);
            break;
        case Path::Op::arc:
            addArc(e, add);
            break;
        // Closing leads back to a point of the subpath that is already inside the box.
        case Path::Op::close:
            break;
        }
    }
    if (!any)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

// How far a stroke's ink can lie from the path itself, in the path's own units. It starts from the
// line's half width and cap, then walks the segments for the longest miter. With a width of 2, a
// right-angled miter join reaches about 1.41.
double DrawList::strokeReach(const Path& p)
{
    const double half = std::abs(p.lineWidth()) / 2;
    // A square cap's corner lies half a width past the end, half a width to
    // the side.
    double reach = p.lineCap() == LineCap::square ? half * std::sqrt(2.0) : half;
    // Round and bevelled joins stay within half a width of their vertex, so the corners need no
    // walk.
    if (p.lineJoin() != LineJoin::miter)
        return reach;
    // A miter join reaches half the width divided by the sine of half the
    // corner's angle from its vertex; past the limit of 10 it is bevelled.
    constexpr double miterLimit = 10;
    // Takes the directions into and out of a vertex, of any length. One of zero length, or not a
    // number, has no angle and is passed over.
    auto join = [&](Point in, Point out) {
        double li = std::hypot(in.x, in.y), lo = std::hypot(out.x, out.y);
        if (!(li > 0) || !(lo > 0))
            return;
        // The cosine of the turn gives the sine of half the corner's angle directly. Straight on
        // is 1 and a ratio of 1; a right angle is 0 and a ratio of about 1.41; a full reversal is
        // -1, a sine of 0, and is put past the limit.
        double cosTurn = (in.x * out.x + in.y * out.y) / (li * lo);
        // Rounding can take the cosine slightly below -1, and the root of a negative number would
        // not be a number.
        double sinHalf = std::sqrt(std::max(0.0, (1 + cosTurn) / 2));
        double ratio = sinHalf > 0 ? 1 / sinHalf : miterLimit + 1;
        if (ratio <= miterLimit)
            reach = std::max(reach, half * ratio);
    };
    constexpr double toRadians = 3.14159265358979323846 / 180;
    // start and firstDir are kept for close, which has to join a subpath's last segment to its
    // first.
    Point current, start, firstDir, lastDir;
    bool hasCurrent = false, hasFirst = false, hasLast = false;
    // Takes the direction at each end separately, because a curve or an arc leaves in another
    // direction than it arrives in. The join is made with the previous segment's direction before
    // that is overwritten.
    auto segment = [&](Point in, Point out, Point end) {
        if (hasLast)
            join(lastDir, in);
        if (!hasFirst) {
            firstDir = in;
            hasFirst = true;
        }
        lastDir = out;
        hasLast = true;
        current = end;
    };
    auto diff = [](Point a, Point b) { return Point { a.x - b.x, a.y - b.y }; };
    auto line = [&](Point to) {
        Point d = diff(to, current);
        // A line of no length has no direction. Skipping it keeps the last real one, so the next
        // segment is joined to that.
        if (d.x != 0 || d.y != 0)
            segment(d, d, to);
    };
    for (const auto& e : p.elements()) {
        switch (e.op) {
        case Path::Op::move:
            current = start = e.p;
            hasCurrent = true;
            // The new subpath shares no corner with the one before it.
            hasFirst = hasLast = false;
            break;
        case Path::Op::line:
            // With no current point the line starts at its own end, so it has no length and only
            // sets the position.
            if (!hasCurrent) {
                current = start = e.p;
                hasCurrent = true;
            }
            line(e.p);
            break;
        case Path::Op::curve: {
            // A curve without a current point starts at its first control point, which makes the
            // first tangent zero and brings in the second control point just below.
            if (!hasCurrent) {
                current = start = e.c1;
                hasCurrent = true;
            }
            Point in = diff(e.c1, current);
            // Where a control point coincides with its end of the curve, the tangent there runs
            // towards the next one along. If that coincides too, the direction stays zero and
            // join() ignores it.
            if (in.x == 0 && in.y == 0)
                in = diff(e.c2, current);
            Point out = diff(e.p, e.c2);
            if (out.x == 0 && out.y == 0)
                out = diff(e.p, e.c1);
            segment(in, out, e.p);
            break;
        }
        case Path::Op::arc: {
            double r = std::abs(e.c1.x), a0 = e.c2.x * toRadians, a1 = e.c2.y * toRadians;
            Point from { e.p.x + r * std::cos(a0), e.p.y + r * std::sin(a0) };
            Point to { e.p.x + r * std::cos(a1), e.p.y + r * std::sin(a1) };
            // A straight line leads from the current point to where the arc begins, and it can
            // form a corner at either end.
            if (hasCurrent)
                line(from);
            else {
                current = start = from;
                hasCurrent = true;
            }
            // At angle a, a circle run with rising angles heads towards (-sin a, cos a), and the
            // opposite way when clockwise. At 0 degrees that is (0, 1).
            double sign = e.clockwise ? -1 : 1;
            segment({ -sign * std::sin(a0), sign * std::cos(a0) }, { -sign * std::sin(a1), sign * std::cos(a1) }, to);
            break;
        }
        case Path::Op::close:
            if (hasCurrent) {
                // The closing line is itself a segment with a corner at its beginning. A closed
                // outline then has one more corner at its start, between the last direction and
                // the first.
                line(start);
                if (hasFirst && hasLast)
                    join(lastDir, firstDir);
                // Drawing goes on from the start point, but as a fresh run: what follows is not
                // joined to the closed outline.
                current = start;
                hasFirst = hasLast = false;
            }
            break;
        }
    }
    return reach;
}

// Turns a rectangle in the caller's units into the ink of the call just pushed, and adds it to the
// bounds of the whole list. The call's ink is replaced, not united, so a call made of several
// parts must unite them first and come here once, after its push().
void DrawList::addInk(const Rect& user)
{
    // Written as negated comparisons so that sizes that are not numbers are turned away along with
    // negative ones.
    if (!(user.w() >= 0) || !(user.h() >= 0))
        return;
    Rect r = transformed(m_ink.transform, user).inset(-m_inkRoom, -m_inkRoom);
    if (m_ink.clipped)
        r = intersect(r, m_ink.clip);
    m_inkBounds = unite(m_inkBounds, r);
    if (!m_callInk.empty())
        m_callInk.back() = r;
}

// The steps of addInk() for a state saved earlier, without recording anything. The two must stay
// alike, or the inks of a call's pieces would no longer fit the ink of the whole call.
Rect DrawList::inkIn(const InkState& state, const Rect& user) const
{
    if (!(user.w() >= 0) || !(user.h() >= 0))
        return {};
    Rect r = transformed(state.transform, user).inset(-m_inkRoom, -m_inkRoom);
    return state.clipped ? intersect(r, state.clip) : r;
}

// Saves the state a call of many pieces was made in, so that the ink of a single piece can be
// worked out later. Each such call gets an entry of its own, even in an unchanged state, because
// the cache of piece inks is indexed by it. For text, one is the box of a copy relative to its
// point.
void DrawList::addSpace(Cmd& c, const Rect& one)
{
    c.space = static_cast<std::uint32_t>(m_spaces.size());
    m_spaces.push_back({ m_ink, one });
}

// The range is half open and is cut off at the end of the list. With no ink in it the result is an
// empty rectangle.
Rect DrawList::inkBounds(std::size_t from, std::size_t to) const
{
    Rect ink;
    for (std::size_t i = from; i < to && i < m_callInk.size(); ++i)
        ink = unite(ink, m_callInk[i]);
    return ink;
}

// Narrows the clip; only a restore() or a reset() widens it again. The box around the clip is
// used, plus the ink room, so pixels on the clip's edge still count as inked.
void DrawList::clipInk(const Rect& user)
{
    Rect r = transformed(m_ink.transform, user).inset(-m_inkRoom, -m_inkRoom);
    m_ink.clip = m_ink.clipped ? intersect(m_ink.clip, r) : r;
    m_ink.clipped = true;
}

// Adds the command and its ink together, so that index i means the same call in both lists. The
// ink stays empty until addInk() fills it in, which is also how replay() knows a call that leaves
// nothing. The returned reference holds only until the next push.
DrawList::Cmd& DrawList::push(Op op)
{
    Cmd& c = m_cmds.emplace_back();
    c.op = op;
    m_callInk.emplace_back();
    return c;
}

DrawList::Cmd& DrawList::pushRect(Op op, const Rect& r)
{
    Cmd& c = push(op);
    c.v[0] = r.x;
    c.v[1] = r.y;
    c.v[2] = r.width;
    c.v[3] = r.height;
    return c;
}

// Copies the elements, so the caller may change or drop the path afterwards. The line settings are
// kept for fills and clips as well, and sameCmd() compares them, so two fills that differ only in
// line width count as different.
void DrawList::pushPath(Op op, const Path& p)
{
    Cmd& c = push(op);
    c.first = static_cast<std::uint32_t>(m_elements.size());
    c.count = static_cast<std::uint32_t>(p.elements().size());
    c.lineWidth = p.lineWidth();
    c.cap = static_cast<std::uint8_t>(p.lineCap());
    c.join = static_cast<std::uint8_t>(p.lineJoin());
    m_elements.insert(m_elements.end(), p.elements().begin(), p.elements().end());
}

// The offset is the size of the store before the text is appended, so it has to be read first.
DrawList::Cmd& DrawList::withText(Cmd& c, std::string_view text, const Font& font, Color color)
{
    c.first = static_cast<std::uint32_t>(m_text.size());
    c.count = static_cast<std::uint32_t>(text.size());
    c.font = font;
    c.color = color;
    m_text.append(text);
    return c;
}

// Saves the ink state alongside the recorded call, to keep it in step with what the target canvas
// will do on replay.
void DrawList::save()
{
    push(Op::save);
    m_inkStack.push_back(m_ink);
}

void DrawList::restore()
{
    push(Op::restore);
    // A restore without a matching save is still recorded, but leaves the ink state as it was.
    if (!m_inkStack.empty()) {
        m_ink = m_inkStack.back();
        m_inkStack.pop_back();
    }
}

void DrawList::translate(double dx, double dy)
{
    Cmd& c = push(Op::translate);
    c.v[0] = dx;
    c.v[1] = dy;
    // The newest transform applies first, then those before it. After scale(2, 2), a translate(10,
    // 0) therefore moves the ink by 20.
    m_ink.transform = AffineTransform::translation(dx, dy).then(m_ink.transform);
}

void DrawList::scale(double sx, double sy)
{
    Cmd& c = push(Op::scale);
    c.v[0] = sx;
    c.v[1] = sy;
    m_ink.transform = AffineTransform::scaling(sx, sy).then(m_ink.transform);
}

void DrawList::concat(const AffineTransform& m)
{
    Cmd& c = push(Op::concat);
    c.v[0] = m.a;
    c.v[1] = m.b;
    c.v[2] = m.c;
    c.v[3] = m.d;
    c.v[4] = m.tx;
    c.v[5] = m.ty;
    m_ink.transform = m.then(m_ink.transform);
}

// Colours have no bearing on where ink falls, so the ink state ignores them; changedInk() follows
// them on its own.
void DrawList::setFillColor(Color color) { push(Op::fillColor).color = color; }
void DrawList::setStrokeColor(Color color) { push(Op::strokeColor).color = color; }
void DrawList::fill(const Path& p)
{
    pushPath(Op::fill, p);
    // The empty box of an empty path would still be widened by the ink room and claim a speck at
    // the origin. Left without ink, the call is passed over on replay.
    if (!p.isEmpty())
        addInk(pathBounds(p));
}

void DrawList::stroke(const Path& p)
{
    pushPath(Op::stroke, p);
    // The reach is in the path's units and is added before the transform, so it scales with the
    // line.
    double reach = strokeReach(p);
    if (!p.isEmpty())
        addInk(pathBounds(p).inset(-reach, -reach));
}

void DrawList::clipToPath(const Path& p)
{
    pushPath(Op::clipPath, p);
    clipInk(pathBounds(p));
}

void DrawList::fillRect(const Rect& r)
{
    pushRect(Op::fillRect, r);
    // The rectangle is recorded as given, but a negative width or height has to be turned round
    // here, or addInk() would refuse it.
    addInk(r.standardized());
}

// The cells and their colour picks lie at the same positions in two stores, from first on. The
// palette is stored apart, with its offset in v[1] and its length in v[2], and the radius is in
// v[0].
void DrawList::fillCells(
    std::span<const Rect> cells, double radius, std::span<const std::uint8_t> colourOf, std::span<const Color> colours)
{
    Cmd& c = push(Op::cells);
    addSpace(c, {});
    c.first = static_cast<std::uint32_t>(m_cells.size());
    c.count = static_cast<std::uint32_t>(cells.size());
    c.v[0] = radius;
    // Read before the palette is appended below, so it points at this call's first colour.
    c.v[1] = static_cast<double>(m_colours.size());
    c.v[2] = static_cast<double>(colours.size());
    m_cells.insert(m_cells.end(), cells.begin(), cells.end());
    m_colours.insert(m_colours.end(), colours.begin(), colours.end());
    Rect ink;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A cell without a pick gets noColour, so that both stores stay equally long. A pick
        // outside the palette adds nothing to the ink: with three colours, picks 0 to 2 count.
        std::uint8_t k = i < colourOf.size() ? colourOf[i] : noColour;
        m_cellColour.push_back(k);
        if (k < colours.size())
            ink = unite(ink, cells[i].standardized()); // a rounded cell stays inside its rect
    }
    // When no cell has a colour the ink must stay empty, since addInk() would widen even an empty
    // box.
    if (!ink.isEmpty())
        addInk(ink);
}

void DrawList::clipToRect(const Rect& r)
{
    pushRect(Op::clipRect, r);
    clipInk(r.standardized());
}

void DrawList::drawText(std::string_view text, Point at, const Font& font, Color color)
{
    Cmd& c = withText(push(Op::textAt), text, font, color);
    c.v[0] = at.x;
    c.v[1] = at.y;
    addInk(textInk(text, at, font));
}

// For a font of size 10 and a text measured as 15 wide at (100, 50), the box starts at (95, 45)
// and is 25 wide and 20 high.
Rect DrawList::textInk(std::string_view text, Point at, const Font& font)
{
    // No glyph reaches further than an em and a half above the line's foot
    // or half an em below it, nor half an em past either end of the text's
    // advance; without a measurer, no glyph is wider than an em per byte.
    // A bound much wider than the text would reach into the next panel and
    // drag it into every repaint of this one.
    double em = std::abs(font.size);
    double width = em * static_cast<double>(text.size());
    if (m_measurer) {
        // A measured width can only narrow the bound of an em per byte. One that is negative or
        // not finite is ignored.
        double measured = m_measurer->measureText(text, font).width;
        if (std::isfinite(measured) && measured >= 0)
            width = std::min(width, measured);
    }
    return { at.x - em / 2, at.y - em / 2, width + em, em * 2 };
}

void DrawList::drawText(std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align)
{
    withText(pushRect(Op::textIn, in), text, font, color).align = static_cast<std::uint8_t>(align);
    // Clipped to its rect; a line that fits stands aligned in it, as wide
    // as it measures, so a short tag in a wide box claims only its part.
    Rect box = in.standardized();
    // The whole box stands when the text cannot be measured or is wider than the box.
    Rect ink = box;
    if (m_measurer && !text.empty()) {
        double width = m_measurer->measureText(text, font).width;
        // With a font of size 10, a text 20 wide, aligned right in a box from 0 to 100, starts at
        // 80. Half an em on either side makes that 75 to 105, and the box cuts it to 75 to 100.
        if (std::isfinite(width) && width >= 0 && width <= box.width) {
            double x = align == TextAlign::left ? box.minX()
                : align == TextAlign::center    ? box.midX() - width / 2
                                                : box.maxX() - width;
            double em = std::abs(font.size);
            ink = intersect(box, { x - em / 2, box.minY(), width + em, box.height });
        }
    }
    addInk(ink);
}

// Records one text with many positions. The run of points is found through v[0], its offset, and
// v[1], its length, because first and count already describe the text.
void DrawList::drawTextAtPoints(std::string_view text, std::span<const Point> at, const Font& font, Color color)
{
    Cmd& c = withText(push(Op::textAtPoints), text, font, color);
    c.v[0] = static_cast<double>(m_points.size());
    c.v[1] = static_cast<double>(at.size());
    m_points.insert(m_points.end(), at.begin(), at.end());
    // Each copy reaches as far as drawText's one does, unless the canvas
    // knows where this text inks at the scale it is drawn.
    Rect one = textInk(text, { 0, 0 }, font);
    const AffineTransform& t = m_ink.transform;
    // The canvas is asked without being told the transform, so its box fits only when nothing is
    // scaled or turned. A translation does no harm, as the box is relative to each point.
    if (m_measurer && !text.empty() && t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)
        if (std::optional<Rect> box = m_measurer->textInkBox(text, font))
            one = *box;
    // Comes before the early return, since changedPieces() looks up the space of a call even if it
    // has no text or points.
    addSpace(c, one);
    if (text.empty() || at.empty())
        return;
    Rect ink;
    for (Point p : at)
        ink = unite(ink, { p.x + one.x, p.y + one.y, one.width, one.height });
    if (!ink.isEmpty())
        addInk(ink);
}

Size DrawList::measureText(std::string_view text, const Font& font)
{
    return m_measurer ? m_measurer->measureText(text, font) : Size {};
}

// The measurer knows nothing of the transforms recorded here, so its snapping only applies while
// there are none. Otherwise the rectangle comes back unchanged.
Rect DrawList::pixelSnapped(const Rect& r)
{
    return m_measurer && m_ink.transform == AffineTransform {} ? m_measurer->pixelSnapped(r) : r;
}

FontMetrics DrawList::metrics(const Font& font) { return m_measurer ? m_measurer->metrics(font) : FontMetrics {}; }

// Greys of 0.5 and 0.501 differ, but both come to 128 in 8 bits and so match by key. A colour with
// a component that is not a number has no key and equals nothing, not even itself.
bool DrawList::sameColour(Color a, Color b, bool byKey)
{
    if (a == b)
        return true;
    if (!byKey)
        return false;
    std::optional<std::uint32_t> ka = a.pixelKey(), kb = b.pixelKey();
    return ka && kb && *ka == *kb;
}

// Compares what the commands hold themselves, including their offsets into the stores. If an
// earlier text has grown by a letter, a later one starts elsewhere and counts as different
// although it reads the same. The saved space is left out, because changedPieces() and
// changedInk() judge the state.
bool DrawList::sameCmd(const Cmd& a, const Cmd& b, bool byKey) const
{
    return a.op == b.op && a.cap == b.cap && a.join == b.join && a.align == b.align && a.first == b.first
        && a.count == b.count && std::equal(std::begin(a.v), std::end(a.v), std::begin(b.v))
        && a.lineWidth == b.lineWidth && a.font == b.font && sameColour(a.color, b.color, byKey);
}

bool DrawList::sameAs(const DrawList& other) const
{
    return m_cmds.size() == other.m_cmds.size() && commonPrefix(other) == m_cmds.size();
}

// Compares the call alone, not the state it is drawn in. The index must be valid in both lists.
bool DrawList::sameCall(const DrawList& other, std::size_t i) const
{
    const Cmd& c = m_cmds[i];
    const bool byKey = byPixelKeys(other);
    if (!sameCmd(c, other.m_cmds[i], byKey))
        return false;
    // Equal calls point at the same ranges of the stores; what is there
    // must match too.
    auto sameRangeBy = [](const auto& a, const auto& b, std::size_t first, std::size_t count, auto same) {
        // The range is checked against both stores before any iterator is formed; one that does
        // not fit counts as different.
        return first + count <= a.size() && first + count <= b.size()
            && std::equal(a.begin() + static_cast<std::ptrdiff_t>(first),
                a.begin() + static_cast<std::ptrdiff_t>(first + count), b.begin() + static_cast<std::ptrdiff_t>(first),
                same);
    };
    auto sameRange = [&](const auto& a, const auto& b, std::size_t first, std::size_t count) {
        return sameRangeBy(a, b, first, count, std::equal_to<> {});
    };
    switch (c.op) {
    case Op::fill:
    case Op::stroke:
    case Op::clipPath:
        return sameRange(m_elements, other.m_elements, c.first, c.count);
    case Op::textAt:
    case Op::textIn:
        return sameRange(m_text, other.m_text, c.first, c.count);
    case Op::textAtPoints:
        return sameRange(m_text, other.m_text, c.first, c.count)
            && sameRange(m_points, other.m_points, static_cast<std::size_t>(c.v[0]), static_cast<std::size_t>(c.v[1]));
    case Op::cells:
        // The picks must match exactly, while the palette colours may also match by pixel key.
        return sameRange(m_cells, other.m_cells, c.first, c.count)
            && sameRange(m_cellColour, other.m_cellColour, c.first, c.count)
            && sameRangeBy(m_colours, other.m_colours, static_cast<std::size_t>(c.v[1]),
                static_cast<std::size_t>(c.v[2]), [&](Color a, Color b) { return sameColour(a, b, byKey); });
    // The remaining calls keep all their arguments in the command, which has already been
    // compared.
    default:
        return true;
    }
}

// Gathers the areas where the two recordings may leave different pixels. It works only if both
// have the same kinds of call in the same order; otherwise it returns false with out empty. If
// just a fill colour differs, the fills drawn with it are reported even though they are themselves
// alike. The rectangles may overlap or be empty.
bool DrawList::changedInk(const DrawList& other, std::vector<Rect>& out) const
{
    out.clear();
    if (m_cmds.size() != other.m_cmds.size())
        return false;
    // A call alike in both lists still leaves other pixels when the state it
    // is drawn with differs; a state is alike again once a call alike in both
    // sets it, or a restore brings back one that was.
    Agreement now;
    // Mirrors the canvas's stack of saved states, but holds only whether the two lists agree.
    m_agreements.clear();
    for (std::size_t i = 0; i < m_cmds.size(); ++i) {
        const Op op = m_cmds[i].op;
        if (op != other.m_cmds[i].op) {
            out.clear();
            return false;
        }
        const bool same = sameCall(other, i);
        bool inkChanged = false;
        switch (op) {
        case Op::save:
            m_agreements.push_back(now);
            break;
        case Op::restore:
            if (!m_agreements.empty()) {
                now = m_agreements.back();
                m_agreements.pop_back();
            }
            break;
        case Op::fillColor:
            now.fill = same;
            break;
        case Op::strokeColor:
            now.stroke = same;
            break;
        case Op::translate:
        case Op::scale:
        case Op::concat:
        case Op::clipRect:
        case Op::clipPath:
            // Transforms and clips build on those before them, so one equal call cannot undo an
            // earlier difference; only a restore can. A colour is replaced outright, which is why
            // its agreement depends on the latest call alone.
            now.place = now.place && same;
            break;
        case Op::fill:
        case Op::fillRect:
            inkChanged = !same || !now.fill || !now.place;
            break;
        case Op::stroke:
            inkChanged = !same || !now.stroke || !now.place;
            break;
        case Op::cells: {
            // Its colours are its own; it leaves the fill colour at one of them.
            const Color* left = leftFill(m_cmds[i]);
            const Color* otherLeft = other.leftFill(other.m_cmds[i]);
            inkChanged = !now.place || (!same && !changedPieces(other, i, out));
            now.fill = same
                || (left && otherLeft ? sameColour(*left, *otherLeft, byPixelKeys(other))
                                      : !left && !otherLeft && now.fill);
            break;
        }
        case Op::textAtPoints:
            // The pieces are compared only if the calls differ in the same place. When
            // changedPieces() succeeds it has already listed the pieces that differ; when it fails
            // it has added nothing, and the whole ink is reported instead.
            inkChanged = !now.place || (!same && !changedPieces(other, i, out));
            break;
        case Op::textAt:
        case Op::textIn:
            inkChanged = !same || !now.place;
            break;
        }
        if (inkChanged) {
            // Both inks are needed: where the old call drew has to be cleared, and where the new
            // one draws has to be filled.
            out.push_back(callInk(i));
            out.push_back(other.callInk(i));
        }
    }
    return true;
}

// The number of parts of a call that can be redrawn separately: its cells, its copies of a text,
// or 1 for other drawing. State calls and calls whose ink is empty have none.
std::size_t DrawList::pieces(std::size_t i) const
{
    if (i >= m_cmds.size() || !isInk(m_cmds[i].op) || m_callInk[i].isEmpty())
        return 0;
    const Cmd& c = m_cmds[i];
    if (c.op == Op::cells)
        return c.count;
    if (c.op == Op::textAtPoints)
        return c.count == 0 ? 0 : static_cast<std::size_t>(c.v[1]);
    return 1;
}

Rect DrawList::pieceInk(std::size_t i, std::size_t k) const
{
    if (k >= pieces(i))
        return {};
    const Cmd& c = m_cmds[i];
    if (c.op == Op::cells) {
        // Such a cell is never painted, but it keeps its number so that k still matches the
        // stores.
        if (m_cellColour[c.first + k] >= static_cast<std::size_t>(c.v[2]))
            return {};
        return inkIn(m_spaces[c.space].state, m_cells[c.first + k].standardized());
    }
    if (c.op == Op::textAtPoints)
        return copyInk(m_spaces[c.space], m_points[static_cast<std::size_t>(c.v[0]) + k]);
    return m_callInk[i];
}

Rect DrawList::copyInk(const PieceSpace& s, Point at) const
{
    return inkIn(s.state, { at.x + s.one.x, at.y + s.one.y, s.one.width, s.one.height });
}

// Works out the inks of a call's pieces when first asked and keeps them in one store shared by all
// calls. The span holds only until inks are added for another call, or the list is reset or
// released. Although const, this writes to the cache, so it must not run on two threads at once.
std::span<const Rect> DrawList::pieceInks(std::size_t i) const
{
    const std::size_t n = pieces(i);
    if (n == 0)
        return {};
    const Cmd& c = m_cmds[i];
    if (c.op != Op::cells && c.op != Op::textAtPoints)
        return { &m_callInk[i], 1 };
    constexpr std::uint32_t none = ~std::uint32_t { 0 };
    // New entries get a mark of their own, because 0 is a valid offset.
    if (m_pieceInkAt.size() < m_spaces.size())
        m_pieceInkAt.resize(m_spaces.size(), none);
    if (m_pieceInkAt[c.space] == none) {
        m_pieceInkAt[c.space] = static_cast<std::uint32_t>(m_pieceInks.size());
        for (std::size_t k = 0; k < n; ++k)
            m_pieceInks.push_back(pieceInk(i, k));
    }
    return { m_pieceInks.data() + m_pieceInkAt[c.space], n };
}

const Color* DrawList::leftFill(const Cmd& c) const
{
    // A cell fill leaves the fill colour at the highest colour it used, as
    // one fill per colour in order does.
    const auto colourCount = static_cast<std::size_t>(c.v[2]);
    // The palette's length stands for no colour found yet. Picks 2, 0 and 1 from a palette of
    // three leave colour 2, whatever their order.
    std::size_t last = colourCount;
    for (std::size_t i = c.first; i < c.first + c.count && i < m_cellColour.size(); ++i) {
        std::size_t k = m_cellColour[i];
        if (k < colourCount && k < Canvas::noColour && (last == colourCount || k > last))
            last = k;
    }
    const std::size_t at = static_cast<std::size_t>(c.v[1]) + last;
    return last < colourCount && at < m_colours.size() ? &m_colours[at] : nullptr;
}

// Finds which pieces of two calls differ and appends their inks to out. It returns false when the
// calls differ in more than their pieces, and each such test comes before the first append, so out
// is then untouched. The offsets may differ between the lists, as each call is read through its
// own.
bool DrawList::changedPieces(const DrawList& other, std::size_t i, std::vector<Rect>& out) const
{
    const Cmd& a = m_cmds[i];
    const Cmd& b = other.m_cmds[i];
    const bool byKey = byPixelKeys(other);
    if (a.op != b.op || !(a.font == b.font) || !sameColour(a.color, b.color, byKey))
        return false;
    const PieceSpace& sa = m_spaces[a.space];
    const PieceSpace& sb = other.m_spaces[b.space];
    // The same position means the same pixels only under an equal transform and clip, and a
    // different box for one copy means the text itself may look different.
    if (!(sa.state.transform == sb.state.transform) || sa.state.clipped != sb.state.clipped
        || (sa.state.clipped && !(sa.state.clip == sb.state.clip)) || !(sa.one == sb.one))
        return false;
    if (a.op == Op::cells) {
        // The same cells in the same colours: only those whose pick differs.
        if (a.count != b.count || a.v[0] != b.v[0] || a.v[2] != b.v[2])
            return false;
        const auto colours = static_cast<std::size_t>(a.v[2]);
        // A palette that changed would repaint cells whose picks are alike, so the picks can be
        // compared only once the palettes agree.
        for (std::size_t k = 0; k < colours; ++k)
            if (!sameColour(m_colours[static_cast<std::size_t>(a.v[1]) + k],
                    other.m_colours[static_cast<std::size_t>(b.v[1]) + k], byKey))
                return false;
        if (!std::equal(
                m_cells.begin() + a.first, m_cells.begin() + a.first + a.count, other.m_cells.begin() + b.first))
            return false;
        for (std::size_t k = 0; k < a.count; ++k) {
            const std::uint8_t pa = m_cellColour[a.first + k], pb = other.m_cellColour[b.first + k];
            // Two picks outside the palette are alike, since neither paints. A cell painted in
            // just one list takes its ink from that list; one painted in both has the same ink in
            // either.
            const bool inkA = pa < colours, inkB = pb < colours;
            if (inkA != inkB || (inkA && pa != pb))
                out.push_back(inkA ? pieceInk(i, k) : other.pieceInk(i, k));
        }
        return true;
    }
    if (a.op != Op::textAtPoints
        || std::string_view(m_text).substr(a.first, a.count) != std::string_view(other.m_text).substr(b.first, b.count))
        return false;
    // The copies both runs draw leave the same pixels; the others, in
    // either run, differ. Copies never overlap, so order does not matter:
    // runs laid row by row, top down, are merged as they stand, others in
    // that order first.
    auto before = [](Point p, Point q) { return p.y > q.y || (p.y == q.y && p.x < q.x); };
    // Returns the run itself when it is already in order, and otherwise a sorted copy in scratch.
    // Equal points also lead to a sort, because each must come strictly before the next. Both
    // results are in use together, hence the two scratch vectors.
    auto inOrder = [&](const std::vector<Point>& from, const Cmd& c, std::vector<Point>& scratch) {
        const auto first = static_cast<std::size_t>(c.v[0]), n = static_cast<std::size_t>(c.v[1]);
        std::span<const Point> run(from.data() + first, n);
        for (std::size_t k = 1; k < n; ++k)
            if (!before(run[k - 1], run[k])) {
                scratch.assign(run.begin(), run.end());
                std::sort(scratch.begin(), scratch.end(), before);
                return std::span<const Point>(scratch);
            }
        return run;
    };
    const std::span<const Point> pa = inOrder(m_points, a, m_sortedA);
    const std::span<const Point> pb = inOrder(other.m_points, b, m_sortedB);
    std::size_t x = 0, y = 0;
    // Walks both runs at once and drops the points they share. Along one row, 0, 10, 20 against 0,
    // 20, 30 leaves 10 from the first and 30 from the second.
    while (x < pa.size() || y < pb.size()) {
        // The ends are tested first, so neither run is read past its last point.
        if (y == pb.size() || (x < pa.size() && before(pa[x], pb[y])))
            out.push_back(copyInk(sa, pa[x++]));
        else if (x == pa.size() || before(pb[y], pa[x]))
            out.push_back(copyInk(sb, pb[y++]));
        else
            ++x, ++y;
    }
    return true;
}

// The number of calls from the start that are alike in both lists, and so the index of the first
// that differs. Being equal from the start, those calls also build up the same state.
std::size_t DrawList::commonPrefix(const DrawList& other) const
{
    const std::size_t n = std::min(m_cmds.size(), other.m_cmds.size());
    std::size_t i = 0;
    while (i < n && sameCall(other, i))
        ++i;
    return i;
}

bool DrawList::isInk(Op op)
{
    switch (op) {
    case Op::fill:
    case Op::stroke:
    case Op::fillRect:
    case Op::textAt:
    case Op::textIn:
    case Op::cells:
    case Op::textAtPoints:
        return true;
    default:
        return false;
    }
}

// Goes by the kind of call alone: one whose ink is clipped away entirely still counts.
bool DrawList::inks(std::size_t from, std::size_t to) const
{
    for (std::size_t i = from; i < to && i < m_cmds.size(); ++i)
        if (isInk(m_cmds[i].op))
            return true;
    return false;
}

// Redraws only the pieces whose ink meets a patch. State calls in the range always run, so that
// each piece is drawn with its proper transform, clip and colours. A piece that met two patches
// would be drawn once for each, and a translucent one would then blend twice.
void DrawList::replayPieces(Canvas& target, std::size_t from, std::size_t to, std::span<const Rect> patches) const
{
    // By their own inks: a piece whose ink meets no patch leaves no pixel
    // in one, and one that does lies in one, aligned to pixels.
    Rect bounds;
    for (const Rect& p : patches)
        bounds = unite(bounds, p);
    // The box around all the patches quickly rules out most distant ink before the patches are
    // tried one by one.
    auto meets = [&](const Rect& ink) {
        return bounds.intersects(ink)
            && std::any_of(patches.begin(), patches.end(), [&](const Rect& p) { return p.intersects(ink); });
    };
    to = std::min(to, m_cmds.size());
    for (std::size_t i = from; i < to; ++i) {
        const Cmd& c = m_cmds[i];
        if (!isInk(c.op) || (c.op != Op::cells && c.op != Op::textAtPoints)) {
            // A drawing call of a single piece is replayed whole or not at all.
            if (!isInk(c.op) || meets(m_callInk[i]))
                replay(target, i, i + 1, false);
            continue;
        }
        if (!meets(m_callInk[i])) {
            // Nothing is drawn, but a cell fill still has to leave its fill colour for the calls
            // after it.
            replay(target, i, i + 1, true);
            continue;
        }
        // Patch by patch: each piece lies in one, and cells drawn together
        // take a mask as big as the span of them all.
        const std::span<const Rect> inks = pieceInks(i);
        const bool cells = c.op == Op::cells;
        const std::string_view text = cells ? std::string_view {} : std::string_view(m_text).substr(c.first, c.count);
        const std::span<const Color> colours = cells
            ? std::span(m_colours).subspan(static_cast<std::size_t>(c.v[1]), static_cast<std::size_t>(c.v[2]))
            : std::span<const Color> {};
        for (const Rect& patch : patches) {
            // Emptied for each patch, while their memory is kept for the next one.
            m_someCells.clear();
            m_someColours.clear();
            m_somePoints.clear();
            for (std::size_t k = 0; k < inks.size(); ++k) {
                if (!patch.intersects(inks[k]))
                    continue;
                if (cells) {
                    m_someCells.push_back(m_cells[c.first + k]);
                    m_someColours.push_back(m_cellColour[c.first + k]);
                } else {
                    m_somePoints.push_back(m_points[static_cast<std::size_t>(c.v[0]) + k]);
                }
            }
            if (!m_someCells.empty())
                target.fillCellsOnce(m_someCells, c.v[0], m_someColours, colours);
            if (!m_somePoints.empty())
                target.drawTextAtPoints(text, m_somePoints, c.font, c.color);
        }
        // The fill colour the whole call would have left.
        if (cells)
            leaveCellsFill(target, c);
    }
}

void DrawList::leaveCellsFill(Canvas& target, const Cmd& c) const
{
    // When the call used no colour at all, the target's fill colour stays as it is.
    if (const Color* left = leftFill(c))
        target.setFillColor(*left);
}

// Issues the calls of a half-open range in the order they were recorded. The target must already
// be in the state that the calls before the range leave behind. With stateOnly the drawing calls
// are dropped and only their effect on that state is kept.
void DrawList::replay(Canvas& target, std::size_t from, std::size_t to, bool stateOnly) const
{
    auto path = [this](const Cmd& c) -> const Path& {
        // One path object is refilled for every call, which saves an allocation each time, but the
        // reference is good only until the next path is built.
        m_path.assign(m_elements.data() + c.first, c.count);
        m_path.setLineWidth(c.lineWidth);
        m_path.setLineCap(static_cast<LineCap>(c.cap));
        m_path.setLineJoin(static_cast<LineJoin>(c.join));
        return m_path;
    };
    auto text = [this](const Cmd& c) { return std::string_view(m_text).substr(c.first, c.count); };
    to = std::min(to, m_cmds.size());
    for (std::size_t i = from; i < to; ++i) {
        const Cmd& c = m_cmds[i];
        // A call the clips in force hide whole leaves no pixel: a zoomed
        // board, say, records far more than its panel shows.
        if (isInk(c.op) && (stateOnly || m_callInk[i].isEmpty())) {
            // A later fill may rely on the colour this call leaves, even though its cells are not
            // drawn.
            if (c.op == Op::cells)
                leaveCellsFill(target, c);
            continue;
        }
        switch (c.op) {
        case Op::save:
            target.save();
            break;
        case Op::restore:
            target.restore();
            break;
        case Op::translate:
            target.translate(c.v[0], c.v[1]);
            break;
        case Op::scale:
            target.scale(c.v[0], c.v[1]);
            break;
        case Op::concat:
            target.concat({ c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5] });
            break;
        case Op::fillColor:
            target.setFillColor(c.color);
            break;
        case Op::strokeColor:
            target.setStrokeColor(c.color);
            break;
        case Op::fill:
            target.fill(path(c));
            break;
        case Op::stroke:
            target.stroke(path(c));
            break;
        case Op::fillRect:
            target.fillRect(c.rect());
            break;
        case Op::clipRect:
            target.clipToRect(c.rect());
            break;
        case Op::clipPath:
            target.clipToPath(path(c));
            break;
        case Op::textAt:
            target.drawText(text(c), Point { c.v[0], c.v[1] }, c.font, c.color);
            break;
        case Op::textIn:
            target.drawText(text(c), c.rect(), c.font, c.color, static_cast<TextAlign>(c.align));
            break;
        case Op::cells:
            target.fillCells(std::span(m_cells).subspan(c.first, c.count), c.v[0],
                std::span(m_cellColour).subspan(c.first, c.count),
                std::span(m_colours).subspan(static_cast<std::size_t>(c.v[1]), static_cast<std::size_t>(c.v[2])));
            break;
        case Op::textAtPoints:
            target.drawTextAtPoints(text(c),
                std::span(m_points).subspan(static_cast<std::size_t>(c.v[0]), static_cast<std::size_t>(c.v[1])), c.font,
                c.color);
            break;
        }
    }
}

} // namespace gfx
