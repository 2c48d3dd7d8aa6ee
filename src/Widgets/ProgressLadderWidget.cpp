/*
 * Eases a set of bar values towards targets that are rerolled on a timer, and fits the number of
 * rows to the panel height. update() retargets and eases; draw() measures the plot, lets
 * syncRows() add or drop rows, then paints. Row changes therefore happen while drawing, and can
 * draw random numbers there. Values, targets and labels are parallel vectors indexed by row, so
 * whatever resizes one must resize the other two.
 */
#include "Widgets/ProgressLadderWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <cmath>

namespace glimmer {

namespace {
    constexpr std::string_view ambientTitle = "POWER OUTPUT";
    constexpr std::string_view titlePrefix = "POWER — ";
}

ProgressLadderWidget::ProgressLadderWidget(RandomSource& random)
    : m_random(random)
{
    // Room for the tallest ladder up front, so resizes never reallocate.
    m_values.reserve(maxRows);
    m_targets.reserve(maxRows);
    m_labels.reserve(maxRows);
    // Five rows exist before the first draw, so update() has something to move. m_retarget starts
    // at 0, so the first update rolls new targets at once.
    m_values = { 0.4, 0.6, 0.3, 0.75, 0.5 };
    m_targets = m_values;
    m_labels.assign(labelPool.begin(), labelPool.begin() + 5);
}

void ProgressLadderWidget::setRows(const std::vector<double>& values, const std::vector<double>& targets)
{
    m_values = values;
    m_targets = targets;
    // Missing targets become 0.5 and surplus ones are cut, which keeps the lengths equal.
    m_targets.resize(m_values.size(), 0.5);
    m_labels.clear();
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_labels.push_back(labelPool[i % labelPool.size()]);
}

int ProgressLadderWidget::rowCount(double h)
{
    // One row per full 32 points: 200 / 32 = 6.25 gives 6 rows.
    double n = std::floor(h / 32);
    // Written so that a height that is not a number lands on the minimum.
    if (!(n >= minRows))
        return minRows;
    // The cap is applied while n is still a double, so a huge or infinite height never reaches the
    // cast to int.
    return static_cast<int>(std::min(n, double(maxRows)));
}

std::size_t ProgressLadderWidget::affectedRow(int index, std::size_t n)
{
    // At least 1, so an empty ladder does not divide by zero. The signed type lets a negative
    // index wrap: with five rows, -1 gives 4 and 7 gives 2.
    auto m = static_cast<long long>(std::max<std::size_t>(n, 1));
    return static_cast<std::size_t>(((index % m) + m) % m);
}

void ProgressLadderWidget::syncRows(double h)
{
    // The negated test also turns away a height that is not a number; the rows then stay as they
    // are.
    if (!(h > 40))
        return;
    auto n = static_cast<std::size_t>(rowCount(h));
    // The count alone decides whether rows come or go. With the count unchanged and a shift of
    // over 4 points, the code below merely records the new height.
    if (n == m_values.size() && std::abs(h - m_lastPlotH) <= 4)
        return;
    m_lastPlotH = h;
    std::size_t kept = std::min(n, m_values.size());
    m_values.resize(kept);
    m_targets.resize(kept);
    m_labels.resize(kept);
    // A new row starts on its target, so it stands still until the next retargeting. Its label
    // follows from its index, so a row dropped and added again gets the same name, with a new
    // value.
    for (std::size_t i = kept; i < n; ++i) {
        double v = m_random.uniform(0.25, 0.82);
        m_values.push_back(v);
        m_targets.push_back(v);
        m_labels.push_back(labelPool[i % labelPool.size()]);
    }
}

void ProgressLadderWidget::retargetRows(const RenderContext& c)
{
    m_retarget = m_random.uniform(1.2, 2.6);
    bool involved = DrawUtil::isInvolved(kind(), c);
    bool power = c.effects.category == ScenarioCategory::power;
    const ScenarioEffects& e = c.effects;
    std::size_t affected = affectedRow(e.affectedBarIndex, m_targets.size());
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        // Rolled for the story's row too: r is the base of a non-power rise and the target kept in
        // the clear beat.
        double r = m_random.uniform(0.2, 0.8);
        double target = r;
        if (involved && i == affected) {
            switch (*c.scenarioBeat) {
            case ScenarioBeat::rising:
                // The limits keep the bar readable: a power level of 0.05 with -0.06 added is
                // lifted to 0.08, and a roll of 0.8 + 0.25 is held at 0.95.
                target
                    = power ? std::max(e.powerLevel + m_random.uniform(-0.06, 0.10), 0.08) : std::min(r + 0.25, 0.95);
                break;
            case ScenarioBeat::peak:
                target = power ? std::max(0.85 * e.powerLevel, 0.04) : m_random.uniform(0.8, 1.0);
                break;
            case ScenarioBeat::resolution:
                target = std::max(0.9 * e.repairAmount + m_random.uniform(-0.05, 0.05), 0.15);
                break;
            case ScenarioBeat::clear:
                break;
            }
        }
        m_targets[i] = target;
    }
}

void ProgressLadderWidget::update(double delta, const RenderContext& c)
{
    // Retargeting runs before the easing, so new targets take effect in the same update.
    m_retarget -= delta;
    if (m_retarget <= 0)
        retargetRows(c);
    // The share of the remaining distance covered in this update. At 1/60 second it is about
    // 0.013; from 1.25 seconds on it is held at 1, so a bar lands on its target instead of
    // overshooting.
    double k = std::min(0.8 * delta, 1.0);
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_values[i] += (m_targets[i] - m_values[i]) * k;
}

void ProgressLadderWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    const ThemePalette& t = c.theme;
    gfx::Rect r = in.standardized();
    DrawUtil::drawPanelChrome(canvas, r, kind(), c);
    bool involved = DrawUtil::isInvolved(kind(), c);
    if (c.showTitle) {
        std::string_view title = DrawUtil::involvedTitle(m_title, kind(), c, ambientTitle, titlePrefix);
        DrawUtil::drawTitle(canvas, title, r, c);
    }
    double top = r.maxY() - (c.showTitle ? 22 : 4);
    double h = top - (r.minY() + 10);
    // The plot height is known only here, so rows are fitted now and must be counted afterwards.
    syncRows(h);
    std::size_t n = m_values.size();
    if (n == 0)
        return;

    double rowH = h / static_cast<double>(n);
    double barH = std::clamp(0.28 * rowH, 5.0, 12.0);
    // The space below the track is 35% of what caption and bar leave free. At h = 160 with 5 rows,
    // rowH is 32, barH 8.96 and gap 2.81, too little for separate passes; at h = 120 with 3 rows,
    // gap is 4.83 and they are used.
    double gap = 0.35 * (rowH - 15 - barH);
    double size = c.isPreview ? 10 : 12;
    gfx::Font font = t.monoFontPreferred ? gfx::Font::monospaced(size, gfx::FontWeight::bold)
                                         : gfx::Font::system(size, gfx::FontWeight::semibold);
    gfx::Color captionColor = t.mutedText.converted().value_or(gfx::Color::white());
    bool danger = involved && c.urgency == UrgencyLevel::critical;
    // Equal vector lengths make this the same row that retargetRows() steered.
    std::size_t affected = affectedRow(c.effects.affectedBarIndex, n);

    // The bars move every frame and the rest seldom. Where the rows stand
    // far enough apart that no caption reaches another row's track, captions
    // go first, then tracks, then bars: a bar still covers its own track and
    // meets nothing else, so the pixels are those of row after row, and a
    // frame repeats the captions and tracks among the calls its kept picture
    // holds instead of drawing them again after the first bar that moved.
    const bool apart = gap >= captionOverhang;
    for (int step = 0; step < (apart ? 3 : 1); ++step)
        for (std::size_t i = 0; i < n; ++i) {
            double rowTop = top - static_cast<double>(i) * rowH;
            // Rows run downwards from top while y grows upwards, so the track's y is its lower
            // edge, gap above the bottom of its row.
            gfx::Rect track { r.minX() + 10, rowTop - rowH + gap, r.width - 20, barH };
            if ((!apart || step == 0) && !m_labels[i].empty() && r.width - 20 > 1)
                canvas.drawText(
                    m_labels[i], gfx::Rect { r.minX() + 10, rowTop - 15, r.width - 20, 13 }, font, captionColor);
            if (!apart || step == 1) {
                m_path.clear();
                m_path.appendRoundedRect(track, 2, 2);
                canvas.setFillColor(t.mutedText.withAlpha(0.2));
                canvas.fill(m_path);
            }
            if (!apart || step == 2) {
                m_path.clear();
                // The fill shares the track's origin and height, so the value scales the width
                // alone.
                m_path.appendRoundedRect({ track.x, track.y, track.width * m_values[i], track.height }, 2, 2);
                canvas.setFillColor(danger && i == affected ? t.danger : t.primary);
                canvas.fill(m_path);
            }
        }
}

} // namespace glimmer
