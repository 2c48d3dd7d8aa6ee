/*
 * Times a solid fill of one surface and its copy to a second, flushing before the clock is read so
 * that pending drawing is counted. A result of 0 means a surface was unusable.
 */
#include "Gfx/Cairo/FrameFloor.hpp"

#include "Gfx/Cairo/CairoOwners.hpp"

#include <cairo.h>
#include <chrono>

namespace gfx {

FrameFloor::FrameFloor(int width, int height)
    : m_frame(width, height)
    , m_screen(width, height)
{
}

double FrameFloor::measureOnce()
{
    if (!ok())
        return 0;
    auto start = std::chrono::steady_clock::now();
    {
        CairoPtr cr(cairo_create(m_frame.surface()));
        // A colour that changes each round, so nothing can skip the work.
        double shade = (m_round++ % 7) / 8.0;
        // The source operator overwrites pixels without blending. Round 9 gives shade 2 / 8 =
        // 0.25.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr.get(), shade, 0.1, 0.2);
        cairo_paint(cr.get());
    }
    {
        CairoPtr cr(cairo_create(m_screen.surface()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), m_frame.surface(), 0, 0);
        cairo_paint(cr.get());
    }
    m_screen.flush();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace gfx
