/*
 * Counts path elements and answers text queries by plain arithmetic, with no font lookup.
 */
#include "Support/NullCanvas.hpp"

namespace testing_support {

void NullCanvas::fill(const gfx::Path& p) { m_pathElements += static_cast<long>(p.elements().size()); }

void NullCanvas::stroke(const gfx::Path& p) { m_pathElements += static_cast<long>(p.elements().size()); }

gfx::Size NullCanvas::measureText(std::string_view text, const gfx::Font& font)
{
    // Counts bytes, not characters: ten bytes at size 20 measure 120 by 24.
    return { 0.6 * font.size * static_cast<double>(text.size()), 1.2 * font.size };
}

gfx::FontMetrics NullCanvas::metrics(const gfx::Font& font) { return { font.size, 0.25 * font.size, 1.2 * font.size }; }

} // namespace testing_support
