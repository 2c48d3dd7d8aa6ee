#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <array>
#include <string>
#include <string_view>

namespace glimmer {

// A cipher ring of ten characters on a slowly turning circle. A highlight
// steps around it, pausing and reversing at random, and scrambles the
// character under it until that position is decoded. An involved story's
// resolution locks positions one by one; afterwards they unlock at random.
class LetterRingWidget final : public WidgetRendering {
public:
    static constexpr int count = 10;
    static constexpr std::string_view initialLetters = "QUAUAULROS";
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    explicit LetterRingWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::letterRing; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    std::string_view letters() const { return { m_letters.data(), m_letters.size() }; }
    double angle() const { return m_angle; }
    int lit() const { return m_lit; }
    int direction() const { return m_direction; }
    double moveAccum() const { return m_moveAccum; }
    double nextStepIn() const { return m_nextStepIn; }
    double scrambleAccum() const { return m_scrambleAccum; }
    double pauseRemaining() const { return m_pauseRemaining; }
    bool paused() const { return m_pauseRemaining > 0; }
    const std::array<bool, count>& decoded() const { return m_decoded; }

    // Puts the highlight where tests and snapshots need it.
    void setState(int lit, int direction, double pauseRemaining, const std::array<bool, count>& decoded);

private:
    void scrambleLit();

    RandomSource& m_random;
    std::array<char, count> m_letters {};
    double m_angle = 0; // radians
    int m_lit = 0;
    int m_direction = 1; // +1 or -1
    double m_moveAccum = 0; // seconds since the last step
    double m_nextStepIn = 0; // seconds
    double m_scrambleAccum = 0; // seconds since the last scramble
    double m_pauseRemaining = 0; // seconds; paused while above 0
    std::array<bool, count> m_decoded {};
    gfx::Path m_path;
    std::string m_title;
};

} // namespace glimmer
