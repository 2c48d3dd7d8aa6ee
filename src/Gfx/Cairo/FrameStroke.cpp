#include "Gfx/Cairo/FrameStroke.hpp"

#include "Gfx/DrawList.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        void add(Point p)
        {
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
                return;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    };

    // What the stroke must keep its segments within, and how wide that band
    // is: the largest distance any segment needs from the nearest edge of
    // the path's box. Empty when the path has no segments or curves out of
    // reach of a simple bound.
    bool bands(const Path& path, Box& outer, double& band)
    {
        // A segment is summed up by the box of everything it can touch: its
        // ends, a curve's control points, an arc's whole circle.
        constexpr std::size_t maxSegments = 64;
        Box segments[maxSegments];
        std::size_t n = 0;
        Point current, start;
        bool hasCurrent = false;
        auto segment = [&](Box b) {
            if (n == maxSegments)
                return false;
            segments[n++] = b;
            outer.any ? (outer.add({ b.x0, b.y0 }), outer.add({ b.x1, b.y1 })) : (outer = b, void());
            return true;
        };
        for (const auto& e : path.elements()) {
            Box b;
            switch (e.op) {
            case Path::Op::move:
                current = start = e.p;
                hasCurrent = true;
                continue;
            case Path::Op::line:
                if (hasCurrent)
                    b.add(current);
                b.add(e.p);
                current = e.p;
                break;
            case Path::Op::curve:
                if (hasCurrent)
                    b.add(current);
                b.add(e.c1);
                b.add(e.c2);
                b.add(e.p);
                current = e.p;
                break;
            case Path::Op::arc: {
                // An arc joins the current point with a line first.
                if (hasCurrent)
                    b.add(current);
                double r = std::abs(e.c1.x);
                b.add({ e.p.x - r, e.p.y - r });
                b.add({ e.p.x + r, e.p.y + r });
                double end = e.c2.y * M_PI / 180;
                current = { e.p.x + r * std::cos(end), e.p.y + r * std::sin(end) };
                if (!hasCurrent)
                    start = { e.p.x + r * std::cos(e.c2.x * M_PI / 180), e.p.y + r * std::sin(e.c2.x * M_PI / 180) };
                break;
            }
            case Path::Op::close:
                if (!hasCurrent)
                    continue;
                b.add(current);
                b.add(start);
                current = start;
                break;
            }
            hasCurrent = true;
            if (!segment(b))
                return false;
        }
        if (n == 0)
            return false;
        band = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Box& b = segments[i];
            double need = std::min({ b.x1 - outer.x0, outer.x1 - b.x0, b.y1 - outer.y0, outer.y1 - b.y0 });
            band = std::max(band, need);
        }
        return true;
    }
}

bool FrameStroke::plan(cairo_t* cr, const Path& path, bool clipped, Clips& out)
{
    if (clipped)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0)
        return false;
    Box box;
    double band = 0;
    if (!bands(path, box, band))
        return false;

    // The ring, in whole device pixels, with a pixel to spare for
    // antialiasing on every side.
    const double sx = std::abs(m.xx), sy = std::abs(m.yy);
    const double r = DrawList::strokeReach(path);
    double dx0 = m.xx * box.x0 + m.x0, dx1 = m.xx * box.x1 + m.x0;
    double dy0 = m.yy * box.y0 + m.y0, dy1 = m.yy * box.y1 + m.y0;
    const double left = std::floor(std::min(dx0, dx1) - r * sx) - 1;
    const double right = std::ceil(std::max(dx0, dx1) + r * sx) + 1;
    const double top = std::floor(std::min(dy0, dy1) - r * sy) - 1;
    const double bottom = std::ceil(std::max(dy0, dy1) + r * sy) + 1;
    const double bandX = std::ceil((band + 2 * r) * sx) + 2;
    const double bandY = std::ceil((band + 2 * r) * sy) + 2;
    // Worth it only when the middle left out is most of the box.
    const double w = right - left, h = bottom - top;
    if (!(w < 1 << 16 && h < 1 << 16) || w < 4 * bandX || h < 4 * bandY || w * h < 128 * 128)
        return false;

    const double clips[4][4] = {
        { left, top, w, bandY },
        { left, bottom - bandY, w, bandY },
        { left, top + bandY, bandX, h - 2 * bandY },
        { right - bandX, top + bandY, bandX, h - 2 * bandY },
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = clips[i][j];
    return true;
}

} // namespace gfx
