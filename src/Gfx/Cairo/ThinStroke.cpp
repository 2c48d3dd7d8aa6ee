#include "Gfx/Cairo/ThinStroke.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    constexpr std::size_t bandBytes = 256 * 1024;
}

bool ThinStroke::tryStroke(cairo_t* cr, const Path& path, Color color, int surfaceWidth, int surfaceHeight)
{
    const auto& elements = path.elements();
    int segments = 0;
    for (const auto& e : elements) {
        if (e.op == Path::Op::curve || e.op == Path::Op::arc)
            return false;
        segments += e.op != Path::Op::move;
    }
    if (segments < minSegments)
        return false;

    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || std::abs(std::abs(m.xx) - std::abs(m.yy)) > 1e-9)
        return false;
    double width = path.lineWidth() * std::abs(m.xx);
    if (!(width > 0) || width > 4)
        return false;

    // Segment ends in device space; a close adds the way back to the start.
    m_points.clear();
    if (m_points.capacity() < 5 * static_cast<std::size_t>(segments))
        m_points.reserve(10 * static_cast<std::size_t>(segments));
    double startX = 0, startY = 0, curX = 0, curY = 0;
    bool haveCurrent = false;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // Per segment: both ends and whether each end is an open end of its
    // subpath, which gets a butt cap instead of a join.
    std::size_t subpathFirst = 0;
    auto endSubpath = [&](bool closed) {
        if (closed || subpathFirst >= m_points.size())
            return;
        m_points[subpathFirst + 4] += 1; // the start is open
        m_points[m_points.size() - 1] += 2; // the end is open
    };
    auto addSegment = [&](double x0, double y0, double x1, double y1) {
        m_points.insert(m_points.end(), { x0, y0, x1, y1, 0.0 });
        minX = std::min({ minX, x0, x1 });
        maxX = std::max({ maxX, x0, x1 });
        minY = std::min({ minY, y0, y1 });
        maxY = std::max({ maxY, y0, y1 });
    };
    for (const auto& e : elements) {
        double x = m.xx * e.p.x + m.x0, y = m.yy * e.p.y + m.y0;
        switch (e.op) {
        case Path::Op::move:
            endSubpath(false);
            subpathFirst = m_points.size();
            startX = curX = x;
            startY = curY = y;
            haveCurrent = true;
            break;
        case Path::Op::line:
            if (haveCurrent)
                addSegment(curX, curY, x, y);
            curX = x;
            curY = y;
            haveCurrent = true;
            break;
        case Path::Op::close:
            if (haveCurrent && (curX != startX || curY != startY))
                addSegment(curX, curY, startX, startY);
            endSubpath(true);
            subpathFirst = m_points.size();
            curX = startX;
            curY = startY;
            break;
        case Path::Op::curve:
        case Path::Op::arc:
            break;
        }
    }
    endSubpath(false);
    if (m_points.empty() || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY)
        || !std::isfinite(maxY))
        return true;

    // A pixel is covered where it lies within half the width of the
    // segment, with a one-pixel ramp for the antialiased edge. Lines thinner
    // than a pixel never cover one fully.
    const double reach = width / 2 + 0.5;
    const double peak = std::min(width, 1.0);
    const double reach2 = reach * reach;
    int left = std::max(0, static_cast<int>(std::floor(minX - reach)));
    int top = std::max(0, static_cast<int>(std::floor(minY - reach)));
    int right = std::min(surfaceWidth, static_cast<int>(std::ceil(maxX + reach)));
    int bottom = std::min(surfaceHeight, static_cast<int>(std::ceil(maxY + reach)));
    if (left >= right || top >= bottom)
        return true;
    int w = right - left, h = bottom - top;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    // The mask is built and composited a band of rows at a time: a stroke
    // across the whole screen (the background grid) then needs a quarter of
    // a megabyte that stays in cache instead of a mask the screen's size,
    // and every pixel still gets its one coverage, composited once.
    const int bandRows = std::max(16, static_cast<int>(bandBytes / static_cast<std::size_t>(stride)));
    std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(std::min(h, bandRows));
    // Grow with headroom, so a trace that sways a little taller from frame
    // to frame does not reallocate each time.
    if (bytes > m_mask.capacity())
        m_mask.reserve(std::max(bytes * 2, m_mask.capacity() * 2));

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    for (int bandTop = 0; bandTop < h; bandTop += bandRows) {
        const int bandBottom = std::min(h, bandTop + bandRows);
        m_mask.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bandBottom - bandTop), 0);
        bool inked = false;
        for (std::size_t i = 0; i + 4 < m_points.size(); i += 5) {
            double ax = m_points[i] - left, ay = m_points[i + 1] - top;
            double bx = m_points[i + 2] - left, by = m_points[i + 3] - top;
            int y0 = std::max(bandTop, static_cast<int>(std::floor(std::min(ay, by) - reach)));
            int y1 = std::min(bandBottom, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
            if (y0 >= y1)
                continue;
            int open = static_cast<int>(m_points[i + 4]);
            bool capStart = open & 1, capEnd = open & 2;
            double dx = bx - ax, dy = by - ay;
            double len2 = dx * dx + dy * dy;
            double len = std::sqrt(len2);
            double invLen2 = len2 > 0 ? 1 / len2 : 0;
            int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
            int x1 = std::min(w, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
            // Only pixels nearer the segment's line than `reach` take ink, and
            // on a row those lie within `halfSpan` of where the line crosses it:
            // a steep or slanted segment skips the rest of its box (a pixel
            // of margin each side absorbs rounding).
            const double slope = dy != 0 ? dx / dy : 0, halfSpan = dy != 0 ? reach * len / std::abs(dy) : 0;
            for (int py = y0; py < y1; ++py) {
                std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(py - bandTop) * stride;
                double cy = py + 0.5;
                int from = x0, to = x1;
                if (dy != 0 && halfSpan < x1 - x0) {
                    double lineX = ax + (cy - ay) * slope;
                    from = std::max(x0, static_cast<int>(std::floor(lineX - halfSpan - 0.5)) - 1);
                    to = std::min(x1, static_cast<int>(std::ceil(lineX + halfSpan - 0.5)) + 2);
                }
                for (int px = from; px < to; ++px) {
                    double cx = px + 0.5;
                    double t = len2 > 0 ? ((cx - ax) * dx + (cy - ay) * dy) * invLen2 : 0.0;
                    double coverage;
                    if (len > 0 && ((t < 0 && capStart) || (t > 1 && capEnd))) {
                        // Past an open end: the stroke stops square at the end point.
                        double beyond = (t < 0 ? -t : t - 1) * len;
                        double across = std::abs((cx - ax) * dy - (cy - ay) * dx) / len;
                        coverage = std::clamp(reach - across, 0.0, peak) * std::clamp(0.5 - beyond, 0.0, 1.0);
                    } else {
                        t = std::clamp(t, 0.0, 1.0);
                        double ex = cx - (ax + t * dx), ey = cy - (ay + t * dy);
                        double d2 = ex * ex + ey * ey;
                        if (d2 >= reach2)
                            continue; // most of a steep segment's box is out of reach
                        coverage = std::clamp(reach - std::sqrt(d2), 0.0, peak);
                    }
                    if (coverage <= 0)
                        continue;
                    auto v = static_cast<std::uint8_t>(coverage * 255 + 0.5);
                    if (v > row[px]) {
                        row[px] = v;
                        inked = true;
                    }
                }
            }
        }
        if (!inked)
            continue;
        CairoSurfacePtr mask(
            cairo_image_surface_create_for_data(m_mask.data(), CAIRO_FORMAT_A8, w, bandBottom - bandTop, stride));
        cairo_mask_surface(cr, mask.get(), left, top + bandTop);
    }
    cairo_restore(cr);
    return true;
}

} // namespace gfx
