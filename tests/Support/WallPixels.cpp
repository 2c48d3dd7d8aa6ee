/*
 * Reads a PNG into plain RGB pixels and judges how much of a picture is the theme's backdrop.
 * isBackdrop() decides for one pixel, share() turns such a test into a fraction, and the other
 * functions build on these two.
 */
#include "Support/WallPixels.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace testing_support {

namespace {

    int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

} // namespace

Pixels readPng(const std::string& path)
{
    Pixels out;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // Rows are found by stride, as cairo may pad them, and the mask drops the top byte so that
        // pixels compare by colour alone.
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.data.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
    // Cairo returns a surface object even on failure, so it is released on both paths.
    cairo_surface_destroy(s);
    return out;
}

bool isBackdrop(std::uint32_t p, const glimmer::ThemePalette& theme)
{
    const gfx::Color bg = theme.background, grid = theme.grid;
    const double from[3] = { bg.r * 255, bg.g * 255, bg.b * 255 };
    const double to[3] = { grid.r * 255, grid.g * 255, grid.b * 255 };
    const int got[3] = { channel(p, 16), channel(p, 8), channel(p, 0) };
    // Uses the channel where background and grid lie furthest apart, since rounding disturbs the
    // estimate least there.
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(to[i] - from[i]) > std::abs(to[axis] - from[axis]))
            axis = i;
    // If that channel runs from 10 to 110 with grid alpha 0.5, a value of 40 gives t = 0.3, and
    // the other channels must match that mix. A value of 90 is held at 0.5, which predicts 60, so
    // it fails.
    double t = std::clamp((got[axis] - from[axis]) / (to[axis] - from[axis]), 0.0, grid.a);
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - (from[i] + t * (to[i] - from[i]))) > 2.5)
            return false;
    return true;
}

double share(const Pixels& p, const std::function<bool(std::uint32_t)>& test, int fromX)
{
    long hits = 0, all = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = fromX; x < p.width; ++x, ++all)
            hits += test(p.at(x, y));
    return all ? double(hits) / all : 0;
}

double backdropShare(const Pixels& p, const glimmer::ThemePalette& theme, int fromX)
{
    return share(
        p, [&](std::uint32_t px) { return isBackdrop(px, theme); }, fromX);
}

bool showsTheWall(const Pixels& p, const glimmer::ThemePalette& theme, int fromX)
{
    // In a million pixels, fewer than 10,000 may be pure black and more than 2,000 must be
    // backdrop.
    return p.width > fromX
        && share(
               p, [](std::uint32_t px) { return px == 0; }, fromX)
        < 0.01
        && backdropShare(p, theme, fromX) > 0.002;
}

double backdropAgreement(const Pixels& reference, const Pixels& shown, const glimmer::ThemePalette& theme)
{
    // Equal sizes let one index stand for the same place in both pictures.
    if (reference.width != shown.width || reference.height != shown.height)
        return 0;
    long same = 0, all = 0;
    for (std::size_t i = 0; i < reference.data.size(); ++i) {
        if (!isBackdrop(reference.data[i], theme))
            continue;
        ++all;
        std::uint32_t a = reference.data[i], b = shown.data[i];
        same += std::abs(channel(a, 16) - channel(b, 16)) <= 2 && std::abs(channel(a, 8) - channel(b, 8)) <= 2
            && std::abs(channel(a, 0) - channel(b, 0)) <= 2;
    }
    return all ? double(same) / all : 0;
}

} // namespace testing_support
