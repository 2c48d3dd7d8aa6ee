#pragma once

#include <array>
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

    // Cairo's own conversion of a source colour: each component clamped to
    // 0…1, premultiplied by the alpha and rounded to 16 bits, as { alpha,
    // red, green, blue }. None when a component is not a number.
    std::optional<std::array<std::uint16_t, 4>> premultipliedShorts() const
    {
        std::optional<Color> c = converted();
        if (!c)
            return std::nullopt;
        auto toShort = [](double d) { return static_cast<std::uint16_t>(d * 65535.0 + 0.5); };
        return std::array { toShort(c->a), toShort(c->r * c->a), toShort(c->g * c->a), toShort(c->b * c->a) };
    }

    // The premultiplied 8-bit ARGB a raster target with 8 bits a channel
    // makes of this colour: the top 8 bits of each of those shorts. Colours
    // with the same key leave the same pixels there.
    std::optional<std::uint32_t> pixelKey() const
    {
        auto shorts = premultipliedShorts();
        if (!shorts)
            return std::nullopt;
        std::uint32_t key = 0;
        for (std::uint16_t v : *shorts)
            key = key << 8 | static_cast<std::uint32_t>(v >> 8);
        return key;
    }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace gfx
