#pragma once

#include <cstdint>

namespace gfx {

// The three system fonts of the wall. On Linux they come from fontconfig:
// Inter (DejaVu Sans where it is missing), DejaVu Sans Mono, and Inter with
// tabular figures, so digits keep their places as numbers change.
enum class FontFamily : std::uint8_t { system, monospaced, monospacedDigit };
enum class FontWeight : std::uint8_t { regular, semibold, bold };

struct Font {
    FontFamily family = FontFamily::system;
    double size = 12; // points
    FontWeight weight = FontWeight::regular;

    static constexpr Font system(double size, FontWeight w = FontWeight::regular)
    {
        return { FontFamily::system, size, w };
    }
    static constexpr Font monospaced(double size, FontWeight w = FontWeight::regular)
    {
        return { FontFamily::monospaced, size, w };
    }
    static constexpr Font monospacedDigit(double size, FontWeight w = FontWeight::regular)
    {
        return { FontFamily::monospacedDigit, size, w };
    }

    double pointSize() const { return size; }
    friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
    double ascent = 0; // points above the baseline
    double descent = 0; // points below the baseline, positive
    double lineHeight = 0; // one line's height as drawn and measured
};

enum class TextAlign : std::uint8_t { left, center, right };

} // namespace gfx
