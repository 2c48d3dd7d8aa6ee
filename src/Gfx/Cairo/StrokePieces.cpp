#include "Gfx/Cairo/StrokePieces.hpp"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {
    constexpr double pi = M_PI;
    constexpr double degrees = pi / 180;
    // The quarter circles of ovals and rounded rects: a cubic whose control
    // points sit this fraction of the radius along the end tangents.
    constexpr double quarterCircle = 0.5522847498307936;
    // Turns up to this (cosine of 2 degrees) continue a line smoothly; up to
    // 61 degrees (a hexagon's corners) a miter or bevel differs from a round
    // join by under a tenth of the line width.
    const double smoothTurn = std::cos(2 * degrees);
    const double mildTurn = std::cos(61 * degrees);

    bool inSweep(double angle, double start, double sweep)
    {
        double offset = std::fmod(angle - start, 2 * pi);
        if (offset < 0)
            offset += 2 * pi;
        return offset <= sweep;
    }
}

bool StrokePieces::join(Tangent incoming, Tangent outgoing)
{
    if (!incoming.valid || !outgoing.valid || m_joinStyle == LineJoin::round)
        return true;
    double turn = incoming.x * outgoing.x + incoming.y * outgoing.y;
    if (turn >= smoothTurn)
        return true;
    if (m_width > maxThinWidth)
        return false;
    if (turn < mildTurn)
        m_sharpJoins = true;
    return true;
}

bool StrokePieces::add(const Piece& p, Tangent start, Tangent end)
{
    if (!start.valid) {
        // No length: nothing to draw unless the whole subpath is like it.
        m_dot = true;
        m_dotX = p.ax, m_dotY = p.ay;
        return true;
    }
    if (!join(m_lastTangent, start))
        return false;
    if (!m_firstTangent.valid)
        m_firstTangent = start;
    m_lastTangent = end;
    m_pieces.push_back(p);
    return true;
}

bool StrokePieces::addLine(double x0, double y0, double x1, double y1)
{
    Piece p;
    p.ax = x0, p.ay = y0, p.bx = x1, p.by = y1;
    double len = std::hypot(x1 - x0, y1 - y0);
    Tangent t { len > 0 ? (x1 - x0) / len : 0, len > 0 ? (y1 - y0) / len : 0, len > 0 };
    return add(p, t, t);
}

bool StrokePieces::addArc(double cx, double cy, double radius, double start, double sweep)
{
    Piece p;
    p.arc = true;
    p.cx = cx, p.cy = cy, p.radius = radius, p.sweep = sweep;
    double end = start + sweep;
    p.ax = cx + radius * std::cos(start), p.ay = cy + radius * std::sin(start);
    p.bx = cx + radius * std::cos(end), p.by = cy + radius * std::sin(end);
    double turning = sweep < 0 ? -1 : 1;
    Tangent t0 { -std::sin(start) * turning, std::cos(start) * turning, sweep != 0 };
    Tangent t1 { -std::sin(end) * turning, std::cos(end) * turning, sweep != 0 };
    return add(p, t0, t1);
}

bool StrokePieces::endSubpath(bool closed)
{
    std::size_t first = m_subpathFirst;
    m_subpathFirst = m_pieces.size();
    Tangent in = m_firstTangent, out = m_lastTangent;
    bool dot = m_dot;
    m_firstTangent = m_lastTangent = Tangent {};
    m_dot = false;
    if (first == m_pieces.size()) {
        if (!dot)
            return true;
        // A subpath of no length: Cairo draws a dot for round caps, nothing
        // for butt caps and a square facing nowhere in particular otherwise.
        if (m_cap == LineCap::square)
            return false;
        if (m_cap == LineCap::round) {
            Piece p;
            p.ax = p.bx = p.minX = p.maxX = m_dotX;
            p.ay = p.by = p.minY = p.maxY = m_dotY;
            m_pieces.push_back(p);
        }
        m_subpathFirst = m_pieces.size();
        return true;
    }
    if (closed) {
        if (!join(out, in))
            return false;
    } else if (m_cap != LineCap::round) {
        Piece& head = m_pieces[first];
        Piece& tail = m_pieces.back();
        if (m_cap == LineCap::square) {
            // A square cap is a butt cap half the width further on, which
            // needs a straight end to carry on from.
            if (head.arc || tail.arc)
                return false;
            head.ax -= in.x * m_width / 2, head.ay -= in.y * m_width / 2;
            tail.bx += out.x * m_width / 2, tail.by += out.y * m_width / 2;
        }
        head.buttStart = true;
        tail.buttEnd = true;
    }
    for (std::size_t i = first; i < m_pieces.size(); ++i) {
        Piece& p = m_pieces[i];
        p.minX = std::min(p.ax, p.bx), p.maxX = std::max(p.ax, p.bx);
        p.minY = std::min(p.ay, p.by), p.maxY = std::max(p.ay, p.by);
        if (!p.arc)
            continue;
        if (p.sweep < 0) {
            // Kept counter-clockwise from here on: the other end first.
            std::swap(p.ax, p.bx);
            std::swap(p.ay, p.by);
            std::swap(p.buttStart, p.buttEnd);
            p.sweep = -p.sweep;
        }
        double start = std::atan2(p.ay - p.cy, p.ax - p.cx);
        const double axes[4][3] = { { 0, 1, 0 }, { pi / 2, 0, 1 }, { pi, -1, 0 }, { -pi / 2, 0, -1 } };
        for (const auto& a : axes)
            if (p.sweep >= 2 * pi - 1e-12 || inSweep(a[0], start, p.sweep)) {
                p.minX = std::min(p.minX, p.cx + a[1] * p.radius), p.maxX = std::max(p.maxX, p.cx + a[1] * p.radius);
                p.minY = std::min(p.minY, p.cy + a[2] * p.radius), p.maxY = std::max(p.maxY, p.cy + a[2] * p.radius);
            }
    }
    return true;
}

bool StrokePieces::isLongTrace(const Path& path)
{
    int straight = 0;
    for (const auto& e : path.elements()) {
        if (e.op == Path::Op::curve || e.op == Path::Op::arc)
            return false;
        straight += e.op == Path::Op::line || e.op == Path::Op::close;
    }
    return straight >= longPathSegments;
}

bool StrokePieces::build(const Path& path, double xx, double yy, double x0, double y0)
{
    m_pieces.clear();
    m_subpathFirst = 0;
    m_firstTangent = m_lastTangent = Tangent {};
    m_dot = false;
    m_sharpJoins = false;
    m_cap = path.lineCap();
    m_joinStyle = path.lineJoin();
    const double scale = std::abs(xx);
    m_width = path.lineWidth() * scale;
    if (!(m_width > 0) || m_width > maxWidth || !(std::abs(std::abs(xx) - std::abs(yy)) <= 1e-9 * scale))
        return false;
    // A mirrored transform turns counter-clockwise arcs clockwise.
    const double orientation = (xx < 0) != (yy < 0) ? -1 : 1;
    double startX = 0, startY = 0, curX = 0, curY = 0;
    bool haveCurrent = false;
    for (const auto& e : path.elements()) {
        double x = xx * e.p.x + x0, y = yy * e.p.y + y0;
        switch (e.op) {
        case Path::Op::move:
            if (!endSubpath(false))
                return false;
            startX = curX = x, startY = curY = y;
            haveCurrent = true;
            break;
        case Path::Op::line:
            if (haveCurrent && !addLine(curX, curY, x, y))
                return false;
            if (!haveCurrent)
                startX = x, startY = y;
            curX = x, curY = y;
            haveCurrent = true;
            break;
        case Path::Op::curve: {
            // Only a quarter circle, as ovals and rounded rects are made:
            // its centre lies where the control points say, a radius from
            // both ends, at right angles.
            if (!haveCurrent)
                return false;
            double p1x = xx * e.c1.x + x0, p1y = yy * e.c1.y + y0;
            double p2x = xx * e.c2.x + x0, p2y = yy * e.c2.y + y0;
            double cx = curX - (p2x - x) / quarterCircle, cy = curY - (p2y - y) / quarterCircle;
            double ux = curX - cx, uy = curY - cy, vx = x - cx, vy = y - cy;
            double r = std::hypot(ux, uy);
            double slack = 1e-6 * r + 1e-9;
            if (!(r > 0) || std::abs(std::hypot(vx, vy) - r) > slack || std::abs(ux * vx + uy * vy) > slack * r
                || std::abs(curX + quarterCircle * vx - p1x) > slack
                || std::abs(curY + quarterCircle * vy - p1y) > slack)
                return false;
            double sweep = ux * vy - uy * vx > 0 ? pi / 2 : -pi / 2;
            if (!addArc(cx, cy, r, std::atan2(uy, ux), sweep))
                return false;
            curX = x, curY = y;
            break;
        }
        case Path::Op::arc: {
            double r = e.c1.x, a1 = e.c2.x * degrees, a2 = e.c2.y * degrees;
            if (!(r > 0) || !std::isfinite(r) || !std::isfinite(a1) || !std::isfinite(a2))
                return false;
            // As Cairo reads the angles: the end is moved by whole turns
            // until it lies on the arc's side of the start.
            double sweep = a2 - a1;
            if (!e.clockwise && sweep < 0)
                sweep += std::ceil(-sweep / (2 * pi)) * 2 * pi;
            else if (e.clockwise && sweep > 0)
                sweep -= std::ceil(sweep / (2 * pi)) * 2 * pi;
            sweep = std::clamp(sweep, -2 * pi, 2 * pi);
            double cx = xx * e.p.x + x0, cy = yy * e.p.y + y0;
            double ax = xx * (e.p.x + r * std::cos(a1)) + x0, ay = yy * (e.p.y + r * std::sin(a1)) + y0;
            if (!haveCurrent) {
                startX = curX = ax, startY = curY = ay;
                haveCurrent = true;
            } else if (std::hypot(ax - curX, ay - curY) > 1e-9 && !addLine(curX, curY, ax, ay))
                return false;
            if (!addArc(cx, cy, r * scale, std::atan2(ay - cy, ax - cx), sweep * orientation))
                return false;
            double a2user = a1 + sweep;
            curX = xx * (e.p.x + r * std::cos(a2user)) + x0, curY = yy * (e.p.y + r * std::sin(a2user)) + y0;
            break;
        }
        case Path::Op::close:
            if (haveCurrent && (curX != startX || curY != startY) && !addLine(curX, curY, startX, startY))
                return false;
            if (!endSubpath(true))
                return false;
            curX = startX, curY = startY;
            break;
        }
    }
    if (!endSubpath(false))
        return false;
    for (const Piece& p : m_pieces)
        if (!std::isfinite(p.minX) || !std::isfinite(p.maxX) || !std::isfinite(p.minY) || !std::isfinite(p.maxY))
            return false;
    // Sharp corners show their join style, except on long thin traces.
    return !m_sharpJoins || (isLongTrace(path) && m_width <= maxThinWidth);
}

} // namespace gfx
