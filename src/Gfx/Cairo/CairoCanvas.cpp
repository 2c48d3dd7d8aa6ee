#include "Gfx/Cairo/CairoCanvas.hpp"

#include "Gfx/Cairo/TextRenderer.hpp"

#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
constexpr double degrees = M_PI / 180.0;

cairo_line_cap_t cairoCap(LineCap c)
{
    return c == LineCap::round ? CAIRO_LINE_CAP_ROUND : c == LineCap::square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(LineJoin j)
{
    return j == LineJoin::round ? CAIRO_LINE_JOIN_ROUND : j == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
}

void setSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }
}

CairoCanvas::CairoCanvas(cairo_surface_t* surface, TextRenderer& text)
    : m_cr(cairo_create(surface))
    , m_text(text)
{
    m_stack.reserve(32);
}

CairoCanvas::~CairoCanvas() { cairo_destroy(m_cr); }

void CairoCanvas::beginFrame(double heightPoints, double scale)
{
    // Drop whatever an unbalanced frame left behind.
    while (!m_stack.empty()) {
        cairo_restore(m_cr);
        m_stack.pop_back();
    }
    cairo_reset_clip(m_cr);
    cairo_new_path(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_translate(m_cr, 0, heightPoints * scale);
    cairo_scale(m_cr, scale, -scale);
    m_state = State {};
}

void CairoCanvas::endFrame() { m_text.endFrame(); }

void CairoCanvas::save()
{
    cairo_save(m_cr);
    m_stack.push_back(m_state);
}

void CairoCanvas::restore()
{
    if (m_stack.empty())
        return;
    cairo_restore(m_cr);
    m_state = m_stack.back();
    m_stack.pop_back();
}

void CairoCanvas::translate(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
void CairoCanvas::scale(double sx, double sy) { cairo_scale(m_cr, sx, sy); }

void CairoCanvas::concat(const AffineTransform& m)
{
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(m_cr, &cm);
}

void CairoCanvas::appendPath(const Path& p)
{
    cairo_new_path(m_cr);
    for (const auto& e : p.elements()) {
        switch (e.op) {
        case Path::Op::move:
            cairo_move_to(m_cr, e.p.x, e.p.y);
            break;
        case Path::Op::line:
            cairo_line_to(m_cr, e.p.x, e.p.y);
            break;
        case Path::Op::curve:
            cairo_curve_to(m_cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y);
            break;
        case Path::Op::arc:
            // y is up here, so increasing angles run counter-clockwise.
            if (e.clockwise)
                cairo_arc_negative(m_cr, e.p.x, e.p.y, e.c1.x, e.c2.x * degrees, e.c2.y * degrees);
            else
                cairo_arc(m_cr, e.p.x, e.p.y, e.c1.x, e.c2.x * degrees, e.c2.y * degrees);
            break;
        case Path::Op::close:
            cairo_close_path(m_cr);
            break;
        }
    }
}

void CairoCanvas::fill(const Path& p)
{
    appendPath(p);
    setSource(m_cr, m_state.fill);
    cairo_fill(m_cr);
}

void CairoCanvas::stroke(const Path& p)
{
    appendPath(p);
    setSource(m_cr, m_state.stroke);
    cairo_set_line_width(m_cr, p.lineWidth());
    cairo_set_line_cap(m_cr, cairoCap(p.lineCap()));
    cairo_set_line_join(m_cr, cairoJoin(p.lineJoin()));
    cairo_stroke(m_cr);
}

void CairoCanvas::fillRect(const Rect& r)
{
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    setSource(m_cr, m_state.fill);
    cairo_fill(m_cr);
}

void CairoCanvas::clipToRect(const Rect& r)
{
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
    cairo_clip(m_cr);
}

void CairoCanvas::clipToPath(const Path& p)
{
    appendPath(p);
    cairo_clip(m_cr);
}

void CairoCanvas::drawText(std::string_view text, Point at, const Font& font, Color color)
{
    m_text.drawAt(m_cr, text, at, font, color);
}

void CairoCanvas::drawText(std::string_view text, const Rect& in, const Font& font, Color color, TextAlign align)
{
    m_text.drawIn(m_cr, text, in, font, color, align);
}

Size CairoCanvas::measureText(std::string_view text, const Font& font) { return m_text.measure(text, font); }

FontMetrics CairoCanvas::metrics(const Font& font) { return m_text.metrics(font); }

} // namespace gfx
