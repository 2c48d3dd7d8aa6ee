#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace gfx {

// Plain RGBA, components in 0..1. There is one colour space here, so the
// only conversion that can fail is one from a colour that was never valid.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return { r, g, b, a }; }
    static constexpr Color white(double level = 1, double a = 1) { return { level, level, level, a }; }
    static constexpr Color black(double a = 1) { return { 0, 0, 0, a }; }

    constexpr Color withAlpha(double alpha) const { return { r, g, b, alpha }; }

    // Clamped to 0..1; no colour when a component is not a number.
    std::optional<Color> converted() const
    {
        if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a))
            return std::nullopt;
        auto c = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
        return Color { c(r), c(g), c(b), c(a) };
    }

    // The premultiplied 8-bit ARGB a raster target with 8 bits a channel
    // makes of this colour: each component clamped to 0…1, premultiplied,
    // rounded to 16 bits and cut to the top 8. Colours with the same key
    // leave the same pixels there. None when a component is not a number.
    std::optional<std::uint32_t> pixelKey() const
    {
        std::optional<Color> c = converted();
        if (!c)
            return std::nullopt;
        auto eight
            = [](double d) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(d * 65535.0 + 0.5) >> 8); };
        return eight(c->a) << 24 | eight(c->r * c->a) << 16 | eight(c->g * c->a) << 8 | eight(c->b * c->a);
    }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace gfx
