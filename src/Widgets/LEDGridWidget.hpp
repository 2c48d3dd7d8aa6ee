#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// Banks of square indicator lamps lit by one of five animated patterns with
// random flicker. An involved story runs it faster and marks some lamps in
// the danger colour; its peak floods every third lamp.
class LEDGridWidget final : public WidgetRendering {
public:
    enum class Pattern : int { rowSweep = 0, columnMarch = 1, cascade = 2, bankPulse = 3, ripple = 4 };
    static constexpr std::array allPatterns { Pattern::rowSweep, Pattern::columnMarch, Pattern::cascade,
        Pattern::bankPulse, Pattern::ripple };
    static std::string_view toString(Pattern p);
    static std::optional<Pattern> patternFromString(std::string_view s);

    static constexpr std::array<std::string_view, 8> titles { "STATUS LATCH", "LINE BANK", "I/O MATRIX", "CHANNEL MAP",
        "BUS FLAGS", "LATCH BOARD", "PORT LAMPS", "FLAG PANEL" };
    static constexpr int maxCols = 20;
    static constexpr int maxRows = 12;

    explicit LEDGridWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::ledGrid; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    int bankWidth() const { return m_bankWidth; }
    // Row-major, row 0 at the top; empty until the first draw.
    const std::vector<std::uint8_t>& lit() const { return m_lit; }
    double patternTimer() const { return m_patternTimer; }
    double patternHold() const { return m_patternHold; }
    std::int64_t step() const { return m_step; }
    std::string_view title() const { return m_title; }
    // Puts the animation where tests need it; the grid must exist.
    void setState(Pattern pattern, std::int64_t step, const std::vector<std::uint8_t>& lit);

    void ensureGrid(const gfx::Rect& panel);
    void applyPattern(bool force);

private:
    RandomSource& m_random;
    int m_cols = 12; // lamps per row
    int m_rows = 6;
    int m_bankWidth = 4; // columns per bank
    std::vector<std::uint8_t> m_lit; // 0 off, 1 lit
    gfx::Size m_lastSize {};
    Pattern m_pattern = Pattern::rowSweep;
    double m_patternTimer = 0; // seconds in the current pattern
    double m_patternHold = 4.0; // seconds the current pattern lasts
    std::int64_t m_step = 0; // animation counter
    std::string_view m_title = titles[0];
    std::string m_composedTitle;
    gfx::Path m_separators;
    // Per frame, kept so drawing allocates nothing: each lamp's bezel, lamp
    // and glow rects, its lamp colour (off, warning, success, danger) and
    // its glow colour (warning, success, danger or none).
    std::vector<gfx::Rect> m_bezels;
    std::vector<gfx::Rect> m_lamps;
    std::vector<gfx::Rect> m_glows;
    std::vector<std::uint8_t> m_allBezel;
    std::vector<std::uint8_t> m_lampColour;
    std::vector<std::uint8_t> m_glowColour;
};

} // namespace glimmer
