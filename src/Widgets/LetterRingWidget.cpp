/*
 * Two clocks drive the ring: m_scrambleAccum rerolls the character under the highlight and
 * m_moveAccum carries the highlight to its neighbour. update() advances both and settles pauses,
 * direction and decoded flags; draw() then turns that state and m_angle into positions and
 * colours, advancing nothing. A pause holds back the move clock while the turning and scrambling
 * go on. m_lit indexes the letters and the decoded flags unchecked, so it must stay within 0 and
 * count - 1.
 */
#include "Widgets/LetterRingWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "CIPHER RING";
    constexpr std::string_view titlePrefix = "CIPHER";
}

LetterRingWidget::LetterRingWidget(RandomSource& random)
    : m_random(random)
    , m_nextStepIn(random.uniform(0.35, 0.55))
{
    // The copy has no bounds check, so initialLetters must not be longer than count; both are ten.
    std::copy(initialLetters.begin(), initialLetters.end(), m_letters.begin());
}

void LetterRingWidget::setState(int lit, int direction, double pauseRemaining, const std::array<bool, count>& decoded)
{
    // The second remainder brings negative input into range: -3 gives -3, then 7, then 7, while 10
    // gives 0.
    m_lit = ((lit % count) + count) % count;
    m_direction = direction < 0 ? -1 : 1;
    m_pauseRemaining = pauseRemaining;
    m_decoded = decoded;
}

void LetterRingWidget::scrambleLit()
{
    m_letters[static_cast<std::size_t>(m_lit)] = alphabet[m_random.below(alphabet.size())];
}

void LetterRingWidget::update(double dt, const RenderContext& c)
{
    bool inv = DrawUtil::isInvolved(kind(), c);
    // The beat is dereferenced on the strength of inv, so isInvolved() may hold only when a beat
    // is set.
    bool peak = inv && *c.scenarioBeat == ScenarioBeat::peak;
    bool resolution = inv && *c.scenarioBeat == ScenarioBeat::resolution;
    bool clear = inv && *c.scenarioBeat == ScenarioBeat::clear;
    auto at = static_cast<std::size_t>(m_lit);

    m_angle += dt * (inv ? 0.22 : 0.12);

    m_scrambleAccum += dt;
    double interval = peak ? 0.06 : paused() ? 0.09 : 0.14;
    if (m_scrambleAccum >= interval) {
        // Dropping the excess instead of carrying it over means a long frame scrambles once, not
        // several times.
        m_scrambleAccum = 0;
        // At the peak even decoded positions scramble.
        if (!m_decoded[at] || peak)
            scrambleLit();
    }

    if (m_pauseRemaining > 0) {
        m_pauseRemaining -= dt;
        if (m_pauseRemaining <= 0 && m_random.uniform(0, 1) < 0.65)
            m_direction = -m_direction;
        // Leaving here keeps m_moveAccum as it was, so the wait for the next step resumes after
        // the pause.
        return;
    }

    m_moveAccum += dt;
    if (m_moveAccum < m_nextStepIn)
        return;
    m_moveAccum = 0;
    m_nextStepIn = peak ? m_random.uniform(0.1, 0.18)
        : inv           ? m_random.uniform(0.22, 0.38)
                        : m_random.uniform(0.32, 0.55);
    // Adding count first keeps the sum from going negative: 0 going backwards is 0 - 1 + 10 = 9.
    m_lit = (m_lit + m_direction + count) % count;
    at = static_cast<std::size_t>(m_lit);
    if (!m_decoded[at])
        scrambleLit();

    // Locking comes after the scramble, so a position keeps the character it was just given.
    if (resolution)
        m_decoded[at] = true;
    else if ((!inv || clear) && m_random.coin())
        m_decoded[at] = false;

    double shortPause = peak ? 0.12 : inv ? 0.22 : 0.18;
    if (m_random.uniform(0, 1) < shortPause)
        m_pauseRemaining = m_random.uniform(0.35, 1.6);
    // This rarer, longer pause is rolled separately and overrides a short one chosen just above.
    if (m_random.uniform(0, 1) < 0.06) {
        m_pauseRemaining = m_random.uniform(1.2, 2.4);
        m_direction = m_random.coin() ? 1 : -1;
    }
}

void LetterRingWidget::draw(gfx::Canvas& canvas, const gfx::Rect& r, const RenderContext& c)
{
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    const ThemePalette& theme = c.theme;
    gfx::Point centre { r.midX(), r.midY() };
    if (c.showTitle) {
        std::string_view text = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix, " — ");
        // 160 points of title, never wider than the panel, so a long status
        // phrase cannot spill out of a narrow one.
        DrawUtil::drawTitle(canvas, text, r, c, std::nullopt, { .maxWidth = 160 });
        centre.y -= 2;
    }

    double radius = 0.32 * std::min(r.w(), r.h());
    m_path.clear();
    m_path.appendOval({ centre.x - radius, centre.y - radius, 2 * radius, 2 * radius });
    m_path.setLineWidth(1);
    canvas.setStrokeColor(theme.panelStroke.withAlpha(0.35));
    canvas.stroke(m_path);

    gfx::Font font = DrawUtil::labelFont(theme, c.isPreview ? 13 : 16);
    for (int i = 0; i < count; ++i) {
        auto at = static_cast<std::size_t>(i);
        double theta = 2 * std::numbers::pi * i / count + m_angle;
        // The offsets put the ring point at the middle of the halo below: -7 - 5 + 12 and -8 - 4 +
        // 12 are both 0.
        gfx::Point p { centre.x + radius * std::cos(theta) - 7, centre.y + radius * std::sin(theta) - 8 };
        // Decoded outranks lit, so a locked position stays in the success colour under the
        // highlight.
        gfx::Color color = m_decoded[at] ? theme.success
            : i == m_lit                 ? (paused() ? theme.warning : theme.accent)
                                         : theme.primary.withAlpha(0.65);
        color = DrawUtil::drawColor(color);
        if (i == m_lit) {
            m_path.clear();
            m_path.appendOval({ p.x - 5, p.y - 4, 24, 24 });
            canvas.setFillColor(color.withAlpha(paused() ? 0.4 : 0.28));
            canvas.fill(m_path);
        }
        canvas.drawText(std::string_view(&m_letters[at], 1), p, font, color);
    }
}

} // namespace glimmer
