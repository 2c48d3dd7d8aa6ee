#include "Gfx/Cairo/ThinStroke.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"
#include "Gfx/Cairo/MaskBlend.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace gfx {

namespace {
    constexpr std::size_t bandBytes = 256 * 1024;

    // Plain: hypot's care for overflow costs more than the rest of a pixel.
    inline double length(double x, double y) { return std::sqrt(x * x + y * y); }

    inline double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

    // std::floor and std::ceil, for values well inside an int, without the
    // library call they take on targets without a rounding instruction.
    inline int floorToInt(double v)
    {
        const int i = static_cast<int>(std::clamp(v, -1e9, 1e9));
        return i - (i > v);
    }

    inline int ceilToInt(double v)
    {
        const int i = static_cast<int>(std::clamp(v, -1e9, 1e9));
        return i + (i < v);
    }

    inline void keep(std::uint8_t& pixel, double coverage)
    {
        auto v = static_cast<std::uint8_t>(coverage * 255 + 0.5);
        if (v > pixel)
            pixel = v;
    }

    // One straight piece in band pixels, with what its rows share.
    struct Segment {
        Segment(const StrokePieces::Piece& p, double left, double top, double reachPx, double peakCoverage)
            : ax(p.ax - left)
            , ay(p.ay - top)
            , bx(p.bx - left)
            , by(p.by - top)
            , reach(reachPx)
            , peak(peakCoverage)
            , buttStart(p.buttStart)
            , buttEnd(p.buttEnd)
        {
            const double dx = bx - ax, dy = by - ay;
            len = std::sqrt(dx * dx + dy * dy);
            ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
            startShift = buttStart ? 0.5 : 0.0, startLimit = buttStart ? 1.0 : 0.0;
            endBase = buttEnd ? 0.5 + len : len, endLimit = buttEnd ? 1.0 : 0.0;
        }

        // Whether a pixel `along` the line keeps clear of its ends, where its
        // distance is plain `across`: at or past the start (half a pixel past
        // a butt start, so its trim is a whole pixel) and likewise short of
        // the end.
        bool clear(double along) const { return startShift + along >= startLimit && endBase - along >= endLimit; }

        // Whether all of [from, to) on the row `ry` below the start does.
        // `along` only grows or only shrinks along a row, even rounded, so
        // the first and last pixels tell.
        bool plain(int from, int to, double ry) const
        {
            const double ryUy = ry * uy;
            return len > 0 && clear((from + 0.5 - ax) * ux + ryUy) && clear((to - 1 + 0.5 - ax) * ux + ryUy);
        }

        // The coverage of one pixel: its distance to the segment, trimmed
        // square at butt ends.
        void pixel(std::uint8_t* row, int px, double cy) const
        {
            const double rx = px + 0.5 - ax, ry = cy - ay;
            // Nearer the line than `reach` first: a pixel past an end is no
            // nearer its end point than the line.
            const double across = std::abs(rx * uy - ry * ux);
            if (across >= reach && len > 0)
                return;
            const double along = rx * ux + ry * uy;
            double dist;
            if (len == 0 || (along < 0 && !buttStart))
                dist = std::sqrt(rx * rx + ry * ry);
            else if (along > len && !buttEnd)
                dist = length(px + 0.5 - bx, cy - by);
            else
                dist = across;
            if (dist >= reach)
                return;
            double coverage = std::min(reach - dist, peak);
            // A butt end cuts the stroke square at the end point: the pixel
            // keeps the part of it short of the end.
            if (buttStart)
                coverage *= std::clamp(0.5 + along, 0.0, 1.0);
            if (buttEnd)
                coverage *= std::clamp(0.5 + len - along, 0.0, 1.0);
            keep(row[px], coverage);
        }

        // A `plain` run, with the sums of `pixel`, so the bytes are the same.
        void plainRun(std::uint8_t* row, int from, int to, double ry) const
        {
            const double ryUx = ry * ux;
            for (int px = from; px < to; ++px) {
                const double across = std::abs((px + 0.5 - ax) * uy - ryUx);
                if (across < reach)
                    keep(row[px], std::min(reach - across, peak));
            }
        }

        // The same from the pixel `near` where the line crosses the row:
        // the inked pixels are one run, as `across` only grows or only
        // shrinks along a row, so the search stops a pixel past each end.
        void plainRun(std::uint8_t* row, int from, int to, double ry, int near, int& inkFrom, int& inkTo) const
        {
            const double ryUx = ry * ux;
            auto across = [&](int px) { return std::abs((px + 0.5 - ax) * uy - ryUx); };
            const int c = std::clamp(near, from, to - 1);
            double a = across(c);
            if (a >= reach) {
                plainRun(row, from, to, ry);
                inkFrom = from, inkTo = to;
                return;
            }
            keep(row[c], std::min(reach - a, peak));
            int px = c - 1;
            for (; px >= from && (a = across(px)) < reach; --px)
                keep(row[px], std::min(reach - a, peak));
            inkFrom = px + 1;
            for (px = c + 1; px < to && (a = across(px)) < reach; ++px)
                keep(row[px], std::min(reach - a, peak));
            inkTo = px;
        }

        void cover(std::uint8_t* row, int from, int to, double cy, bool fast) const
        {
            if (fast && plain(from, to, cy - ay)) {
                plainRun(row, from, to, cy - ay);
                return;
            }
            for (int px = from; px < to; ++px)
                pixel(row, px, cy);
        }

        double ax, ay, bx, by, len = 0, ux = 0, uy = 0, reach, peak;
        bool buttStart, buttEnd;
        double startShift = 0, startLimit = 0, endBase = 0, endLimit = 0;
    };
}

std::uint64_t ThinStroke::blocks(int from, int to) const
{
    if (from >= to)
        return 0;
    int first = from >> m_blockShift, last = (to - 1) >> m_blockShift;
    return (last - first == 63 ? ~0ull : ((1ull << (last - first + 1)) - 1)) << first;
}

void ThinStroke::mark(int row, int from, int to) { m_rowBlocks[static_cast<std::size_t>(row)] |= blocks(from, to); }

void ThinStroke::markRows(int firstRow, int lastRow, int from, int to)
{
    const std::uint64_t bits = blocks(from, to);
    for (int row = firstRow; row < lastRow; ++row)
        m_rowBlocks[static_cast<std::size_t>(row)] |= bits;
}

void ThinStroke::coverLine(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom)
{
    const Segment s(p, left, top, m_reach, m_peak);
    const double ax = s.ax, ay = s.ay, bx = s.bx, by = s.by, reach = m_reach, peak = m_peak;
    int y0 = std::max(bandTop, static_cast<int>(std::floor(std::min(ay, by) - reach)));
    int y1 = std::min(bandBottom, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
    int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
    int x1 = std::min(w, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
    if (y0 >= y1 || x0 >= x1)
        return;
    const double dx = bx - ax, dy = by - ay, len = s.len;
    // Only pixels nearer the segment's line than `reach` take ink, and on a
    // row those lie within `halfSpan` of where the line crosses it: a steep
    // or slanted segment skips the rest of its box (a pixel of margin each
    // side absorbs rounding).
    const double slope = dy != 0 ? dx / dy : 0, halfSpan = dy != 0 ? reach * len / std::abs(dy) : 0;
    const bool fast = m_fastPaths;
    auto span = [&](int py, int& from, int& to, double& lineX) {
        from = x0, to = x1, lineX = ax;
        if (dy != 0 && halfSpan < x1 - x0) {
            lineX = ax + (py + 0.5 - ay) * slope;
            from = std::max(x0, floorToInt(lineX - halfSpan - 0.5) - 1);
            to = std::min(x1, ceilToInt(lineX + halfSpan - 0.5) + 2);
        }
    };
    auto coverRow = [&](int py) {
        std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(py - bandTop) * m_stride;
        const double cy = py + 0.5;
        int from, to;
        double lineX;
        span(py, from, to, lineX);
        if (from >= to)
            return;
        mark(py - bandTop, from, to);
        if (dy == 0 && len > 0) {
            // Along a level segment a row's coverage is the same at every
            // pixel whose centre lies a pixel or more short of both ends.
            const double across = std::abs(cy - ay);
            if (across >= reach)
                return;
            const double coverage = std::min(reach - across, peak);
            const double lo = std::min(ax, bx) + 1, hi = std::max(ax, bx) - 1;
            const int inFrom = std::clamp(static_cast<int>(std::ceil(lo - 0.5)), from, to);
            const int inTo = std::clamp(static_cast<int>(std::floor(hi - 0.5)) + 1, inFrom, to);
            const auto v = static_cast<std::uint8_t>(coverage * 255 + 0.5);
            for (int px = inFrom; px < inTo; ++px)
                row[px] = std::max(row[px], v);
            s.cover(row, from, inFrom, cy, fast);
            s.cover(row, inTo, to, cy, fast);
            return;
        }
        if (fast && s.plain(from, to, cy - ay)) {
            int inkFrom, inkTo;
            s.plainRun(row, from, to, cy - ay, floorToInt(lineX), inkFrom, inkTo);
        } else {
            s.cover(row, from, to, cy, false);
        }
    };
    if (!fast || dy == 0 || len == 0) {
        for (int py = y0; py < y1; ++py)
            coverRow(py);
        return;
    }
    // Down the rows a row's columns move one way, the way `along` moves
    // with the row, so the rows whose every pixel is clear of the ends are
    // one run: found from both ends, the rest taken as they come.
    auto plainRow = [&](int py) {
        int from, to;
        double lineX;
        span(py, from, to, lineX);
        return from < to && s.plain(from, to, py + 0.5 - ay);
    };
    int first = y0, last = y1;
    while (first < last && !plainRow(first))
        coverRow(first++);
    while (last > first && !plainRow(last - 1))
        coverRow(--last);
    if (first == last)
        return;
    int from, to;
    double lineX;
    if (dx == 0) {
        // On a vertical segment every row crosses the line where it starts:
        // those rows have the same coverage in the same columns, worked out
        // once, on a zero row with the very sums of `plainRun`, and merged
        // as it merges.
        span(first, from, to, lineX);
        m_pattern.assign(static_cast<std::size_t>(to), 0);
        s.plainRun(m_pattern.data(), from, to, first + 0.5 - ay);
        const std::uint8_t* pattern = m_pattern.data();
        while (from < to && pattern[from] == 0)
            ++from;
        while (to > from && pattern[to - 1] == 0)
            --to;
        for (int py = first; py < last; ++py) {
            std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(py - bandTop) * m_stride;
            for (int px = from; px < to; ++px)
                row[px] = std::max(row[px], pattern[px]);
        }
        markRows(first - bandTop, last - bandTop, from, to);
        return;
    }
    // Marked where the run took ink, which may spare a block.
    for (int py = first; py < last; ++py) {
        span(py, from, to, lineX);
        int inkFrom, inkTo;
        s.plainRun(m_mask.data() + static_cast<std::ptrdiff_t>(py - bandTop) * m_stride, from, to, py + 0.5 - ay,
            floorToInt(lineX), inkFrom, inkTo);
        mark(py - bandTop, inkFrom, inkTo);
    }
}

void ThinStroke::coverArc(const StrokePieces::Piece& p, double left, double top, int w, int bandTop, int bandBottom)
{
    const double cx = p.cx - left, cy = p.cy - top, r = p.radius;
    const double reach = m_reach, peak = m_peak;
    int y0 = std::max(bandTop, static_cast<int>(std::floor(p.minY - top - reach)));
    int y1 = std::min(bandBottom, static_cast<int>(std::ceil(p.maxY - top + reach)));
    const double boxLeft = p.minX - left - reach, boxRight = p.maxX - left + reach;
    if (y0 >= y1)
        return;
    const double ax = p.ax - left, ay = p.ay - top, bx = p.bx - left, by = p.by - top;
    const double u0x = (ax - cx) / r, u0y = (ay - cy) / r, u1x = (bx - cx) / r, u1y = (by - cy) / r;
    const bool full = p.sweep >= 2 * M_PI - 1e-9, wide = p.sweep > M_PI;
    const double outer2 = (r + reach) * (r + reach), inner = r - reach;
    for (int py = y0; py < y1; ++py) {
        std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(py - bandTop) * m_stride;
        const double vy = py + 0.5 - cy;
        // The ring within reach of the circle meets the row in one span, or
        // in two either side of its hole.
        double o2 = outer2 - vy * vy;
        if (o2 <= 0)
            continue;
        double xo = std::sqrt(o2);
        double xi = inner > 0 && inner * inner > vy * vy ? std::sqrt(inner * inner - vy * vy) : 0;
        double spans[2][2] = { { cx - xo, cx - xi }, { cx + xi, cx + xo } };
        int spanCount = 2;
        if (xi == 0) {
            spans[0][1] = cx + xo;
            spanCount = 1;
        }
        for (int s = 0; s < spanCount; ++s) {
            double lo = std::max(spans[s][0], boxLeft), hi = std::min(spans[s][1], boxRight);
            int from = std::max(0, static_cast<int>(std::floor(lo - 0.5)) - 1);
            int to = std::min(w, static_cast<int>(std::ceil(hi - 0.5)) + 2);
            if (from >= to)
                continue;
            mark(py - bandTop, from, to);
            for (int px = from; px < to; ++px) {
                const double vx = px + 0.5 - cx;
                const double radial = std::abs(std::sqrt(vx * vx + vy * vy) - r);
                if (radial >= reach)
                    continue;
                const double pastStart = cross(vx, vy, u0x, u0y), pastEnd = cross(u1x, u1y, vx, vy);
                const bool nearStart = vx * u0x + vy * u0y > 0, nearEnd = vx * u1x + vy * u1y > 0;
                bool inside = full || (wide ? !(pastEnd > 0 && pastStart > 0) : pastStart <= 0 && pastEnd <= 0);
                double coverage = 0;
                if (inside) {
                    coverage = std::min(reach - radial, peak);
                    if (p.buttStart && nearStart)
                        coverage *= std::clamp(0.5 - pastStart, 0.0, 1.0);
                    if (p.buttEnd && nearEnd)
                        coverage *= std::clamp(0.5 - pastEnd, 0.0, 1.0);
                } else {
                    // Past an end: a butt end's square edge, or the round
                    // end (cap or join) of the distance to the end point.
                    const double ends[2][4]
                        = { { ax, ay, pastStart, nearStart ? 1.0 : 0.0 }, { bx, by, pastEnd, nearEnd ? 1.0 : 0.0 } };
                    for (int e = 0; e < 2; ++e) {
                        bool butt = e == 0 ? p.buttStart : p.buttEnd;
                        double c;
                        if (butt)
                            c = ends[e][3] > 0 && ends[e][2] > 0
                                ? std::min(reach - radial, peak) * std::clamp(0.5 - ends[e][2], 0.0, 1.0)
                                : 0.0;
                        else
                            c = std::clamp(reach - length(px + 0.5 - ends[e][0], py + 0.5 - ends[e][1]), 0.0, peak);
                        coverage = std::max(coverage, c);
                    }
                }
                if (coverage > 0)
                    keep(row[px], coverage);
            }
        }
    }
}

bool ThinStroke::tryStroke(cairo_t* cr, const Path& path, Color color, bool clipped, const Rect* clipBox)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0)
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    std::optional<std::uint32_t> source = color.pixelKey();
    if (!source || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || !m_pieces.build(path, m.xx, m.yy, m.x0, m.y0))
        return false;
    const auto& pieces = m_pieces.pieces();
    if (pieces.empty())
        return true;

    // A pixel is covered where it lies within half the width of the path,
    // with a one-pixel ramp for the antialiased edge. Lines thinner than a
    // pixel never cover one fully.
    const double width = m_pieces.width();
    m_reach = width / 2 + 0.5;
    m_peak = std::min(width, 1.0);
    double minX = pieces[0].minX, minY = pieces[0].minY, maxX = pieces[0].maxX, maxY = pieces[0].maxY;
    for (const auto& p : pieces) {
        minX = std::min(minX, p.minX), maxX = std::max(maxX, p.maxX);
        minY = std::min(minY, p.minY), maxY = std::max(maxY, p.maxY);
    }
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    int left = std::max(0, static_cast<int>(std::max(-1e9, std::floor(minX - m_reach))));
    int top = std::max(0, static_cast<int>(std::max(-1e9, std::floor(minY - m_reach))));
    int right = std::min(surfaceWidth, static_cast<int>(std::min(1e9, std::ceil(maxX + m_reach))));
    int bottom = std::min(surfaceHeight, static_cast<int>(std::min(1e9, std::ceil(maxY + m_reach))));
    if (left >= right || top >= bottom)
        return true;
    const int w = right - left, h = bottom - top;
    m_stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    // Blocks as narrow as 64 bits of them allow, so that a row of a tall
    // outline takes up little more than its ink.
    m_blockShift = 3;
    while (((w - 1) >> m_blockShift) >= 64)
        ++m_blockShift;
    // The coverage is built and laid down a band of rows at a time: a stroke
    // across the whole screen (the background grid) then needs a quarter of
    // a megabyte that stays in cache instead of a mask the screen's size,
    // and every pixel still gets its one coverage, composited once.
    const int bandRows = std::max(16, static_cast<int>(bandBytes / static_cast<std::size_t>(m_stride)));
    const int rows = std::min(h, bandRows);
    std::size_t bytes = static_cast<std::size_t>(m_stride) * static_cast<std::size_t>(rows);
    // Grown with headroom, so a trace that sways a little taller from frame
    // to frame does not reallocate each time; new bytes are zero, as the
    // mask is between strokes.
    if (bytes > m_mask.size())
        m_mask.resize(std::max(bytes * 2, m_mask.size() * 2));
    if (static_cast<std::size_t>(rows) > m_rowBlocks.size())
        m_rowBlocks.resize(static_cast<std::size_t>(rows) * 2);

    clipped = clipped && !MaskBlend::holds(clipBox, left, top, right, bottom);
    const bool direct = MaskBlend::directTarget(cr, target) && (!clipped || m_clip.read(cr, clipBox));
    unsigned char* pixels = nullptr;
    int pixelStride = 0;
    if (direct) {
        cairo_surface_flush(target);
        pixels = cairo_image_surface_get_data(target);
        pixelStride = cairo_image_surface_get_stride(target);
        if (!pixels)
            return false;
    } else {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    }
    for (int bandTop = 0; bandTop < h; bandTop += bandRows) {
        const int bandBottom = std::min(h, bandTop + bandRows);
        for (const auto& p : pieces) {
            if (p.maxY + m_reach < top + bandTop || p.minY - m_reach > top + bandBottom)
                continue;
            if (p.arc)
                coverArc(p, left, top + bandTop, w, 0, bandBottom - bandTop);
            else
                coverLine(p, left, top + bandTop, w, 0, bandBottom - bandTop);
        }
        if (!direct) {
            CairoSurfacePtr mask(
                cairo_image_surface_create_for_data(m_mask.data(), CAIRO_FORMAT_A8, w, bandBottom - bandTop, m_stride));
            cairo_mask_surface(cr, mask.get(), left, top + bandTop);
        }
        if (direct && !clipped) {
            MaskBlend::overBlocks(
                reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(top + bandTop) * pixelStride)
                    + left,
                pixelStride, m_mask.data(), m_stride, m_rowBlocks.data(), bandBottom - bandTop, w, m_blockShift,
                *source);
            continue;
        }
        for (int y = 0; y < bandBottom - bandTop; ++y) {
            std::uint64_t& blocks = m_rowBlocks[static_cast<std::size_t>(y)];
            std::uint8_t* row = m_mask.data() + static_cast<std::ptrdiff_t>(y) * m_stride;
            for (std::uint64_t bits = blocks; bits != 0;) {
                int first, length;
                MaskBlend::takeRun(bits, first, length);
                int from = first << m_blockShift;
                int count = std::min(w - from, length << m_blockShift);
                if (direct) {
                    const int rowY = top + bandTop + y;
                    auto* out
                        = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(rowY) * pixelStride);
                    m_clip.lay(out, row + from, rowY, left + from, left + from + count, false, *source);
                }
                std::fill_n(row + from, count, 0);
            }
            blocks = 0;
        }
    }
    if (direct)
        cairo_surface_mark_dirty_rectangle(target, left, top, w, h);
    else
        cairo_restore(cr);
    return true;
}

} // namespace gfx
