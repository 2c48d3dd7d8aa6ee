#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace glimmer {

// A grid of small cells showing 0 or 1, a few bits flipping several times a
// second. An involved story flips more of them, faster at its peak, and
// lights travelling diagonals of set bits in the danger colour.
class BitStreamWidget final : public WidgetRendering {
public:
    static constexpr int minColumns = 4;
    static constexpr int maxColumns = 48;
    static constexpr int minRows = 3;
    static constexpr int maxRows = 24;

    explicit BitStreamWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::bitStream; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    // Row 0 is the top row.
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool bit(int row, int column) const { return m_bits[index(row, column)] != 0; }
    double flipTimer() const { return m_flipTimer; }
    // Replaces the grid, as tests and snapshots need: rows of equal length.
    void setBits(const std::vector<std::vector<bool>>& bits);

    // A set bit lights in danger while involved when it lies on one of the
    // diagonals that move one cell five times a second.
    static bool isHot(int row, int column, double time);

private:
    std::size_t index(int row, int column) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
    }
    void syncGrid(const gfx::Rect& plot, double cell);

    RandomSource& m_random;
    // Row-major, `m_rows` × `m_columns`; a flat store so a refit reuses it.
    std::vector<std::uint8_t> m_bits;
    std::vector<std::uint8_t> m_scratch;
    int m_rows = 0;
    int m_columns = 0;
    double m_flipTimer = 0; // seconds since the last flips
    gfx::Size m_lastPlot {}; // points
    // Per frame, kept so drawing allocates nothing: every cell's rect and
    // colour (hot, set, clear), and where each kind of glyph goes.
    std::vector<gfx::Rect> m_cells;
    std::vector<std::uint8_t> m_cellColour;
    std::vector<gfx::Point> m_ones;
    std::vector<gfx::Point> m_hotOnes;
    std::vector<gfx::Point> m_zeros;
    std::string m_title;
};

} // namespace glimmer
