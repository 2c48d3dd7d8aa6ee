#pragma once

#include "Gfx/Font.hpp"
#include "Gfx/Geometry.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

class TextRenderer;

// Where a short text inks, found by drawing it once: the glyphs of a run
// drawn at many points each land on a whole device pixel, so one copy drawn
// at a pixel's corner shows them all, give or take that rounding. A bound
// this tight lets a grid of labelled cells change one cell at a time.
class TextInk {
public:
    // A box from the foot of the text's line, in points at `scale` device
    // pixels a point, holding every pixel the text inks wherever it stands;
    // none for a text too long or a scale too odd to measure this way.
    std::optional<Rect> box(TextRenderer& renderer, std::string_view text, const Font& font, double scale);

private:
    struct Entry {
        std::string text;
        Font font;
        double scale = 0;
        std::optional<Rect> box;
    };
    std::optional<Rect> measure(TextRenderer& renderer, std::string_view text, const Font& font, double scale);

    // Few texts run in copies: a small ring of them, oldest replaced.
    static constexpr std::size_t kept = 16;
    std::array<Entry, kept> m_entries {};
    std::size_t m_next = 0;
    std::vector<std::uint32_t> m_pixels; // the scratch image
};

} // namespace gfx
