#include "Engine/PanelPlayer.hpp"

#include <algorithm>

namespace glimmer {

namespace {
    // Before a panel has played: microseconds per device pixel's worth of
    // its calls.
    constexpr double guessPerPixel = 0.001;
    // Less than this for the second thread, in microseconds, and waking it
    // costs more than it spares.
    constexpr double leastShare = 150;
    // A frame with less than this to play, in microseconds, stays on one
    // thread: two threads drawing at once each draw slower (they share the
    // caches and the memory), so a split costs CPU, and it is paid only
    // where a frame is long enough for its time to matter.
    constexpr double leastFrame = 1000;
}

WallDamage::Played PanelPlayer::timedPlay(WallDamage& damage, std::size_t i, gfx::Canvas& canvas)
{
    const Clock::time_point start = Clock::now();
    WallDamage::Played played = damage.playPanel(i, canvas);
    if (i < m_took.size())
        m_took[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return played;
}

double PanelPlayer::expected(const WallDamage& damage, std::size_t i, double pixelArea) const
{
    if (i < m_took.size() && m_took[i] > 0)
        return m_took[i];
    const gfx::DrawList& list = damage.panelPicture(i);
    return WallDamage::cost(list, damage.playedFrom(i), list.size(), pixelArea) * guessPerPixel;
}

bool PanelPlayer::split(const WallDamage& damage, const gfx::Canvas& canvas, bool whole)
{
    const std::size_t n = damage.panelCount();
    const double pixelWidth = canvas.pixelWidth();
    const double pixelArea = pixelWidth > 0 ? 1 / (pixelWidth * pixelWidth) : 1;
    m_expected.assign(n, 0);
    m_order.clear();
    double mine = 0, theirs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!whole && !damage.touches(i))
            continue;
        m_expected[i] = expected(damage, i, pixelArea);
        // A panel not yet played since the layout was made stays here: the
        // first frame is painted before the side canvas has its fonts, and
        // would wait for them.
        if (damage.isolated(i) && m_took[i] > 0)
            m_order.push_back(i);
        else {
            m_mine.push_back(i);
            mine += m_expected[i];
        }
    }
    std::stable_sort(
        m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) { return m_expected[a] > m_expected[b]; });
    for (std::size_t i : m_order) {
        if (theirs < mine) {
            m_theirs.push_back(i);
            theirs += m_expected[i];
        } else {
            m_mine.push_back(i);
            mine += m_expected[i];
        }
    }
    std::sort(m_mine.begin(), m_mine.end());
    return !m_theirs.empty() && (m_everyFrame || (theirs >= leastShare && mine + theirs >= leastFrame));
}

void PanelPlayer::startSide(WallDamage& damage, gfx::Canvas& canvas, bool whole)
{
    if (m_layout != damage.layouts() || m_took.size() != damage.panelCount()) {
        m_layout = damage.layouts();
        m_took.assign(damage.panelCount(), 0);
    }
    m_mine.clear();
    m_theirs.clear();
    m_lost.clear();
    m_sideLostPart = false;
    m_shared = false;
    m_whole = whole;
    if (m_threads > 1 && split(damage, canvas, whole)) {
        m_sideCanvas = canvas.sideCanvas();
        m_damage = &damage;
        m_shared = m_sideCanvas && m_thread.start(m_job);
    }
    if (!m_shared) {
        // All on this thread, in order.
        m_mine.clear();
        m_theirs.clear();
        for (std::size_t i = 0; i < damage.panelCount(); ++i)
            if (whole || damage.touches(i))
                m_mine.push_back(i);
    }
}

bool PanelPlayer::finishSide(WallDamage& damage, bool whole, bool lostPart)
{
    if (m_shared) {
        m_thread.wait();
        ++m_framesShared;
        m_shared = false;
    }
    if (lostPart || m_sideLostPart) {
        damage.abandonParts();
        if (!whole)
            return false;
    }
    return true;
}

void PanelPlayer::playSide()
{
    for (std::size_t i : m_theirs) {
        switch (timedPlay(*m_damage, i, *m_sideCanvas)) {
        case WallDamage::Played::done:
            break;
        case WallDamage::Played::lostPicture:
            m_lost.push_back(i);
            break;
        case WallDamage::Played::lostPart:
            if (m_whole) {
                m_lost.push_back(i);
                break;
            }
            m_sideLostPart = true;
            return;
        }
    }
}

} // namespace glimmer
