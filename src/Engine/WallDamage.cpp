#include "Engine/WallDamage.hpp"

#include "Gfx/RectOps.hpp"

#include <algorithm>

namespace glimmer {

using gfx::unite;

void WallDamage::release()
{
    for (auto& r : m_panels) {
        r.now.release();
        r.last.release();
    }
    m_top.now.release();
    m_top.last.release();
    m_wholeChangedAt = m_frame + 1;
}

void WallDamage::begin(gfx::Canvas& canvas, std::size_t panels)
{
    ++m_frame;
    if (m_panels.size() < panels)
        m_panels.resize(panels);
    for (std::size_t i = 0; i < panels; ++i)
        m_panels[i].now.reset(canvas);
    m_top.now.reset(canvas);
    if (panels != m_panelCount)
        m_wholeChangedAt = m_frame;
    m_panelCount = panels;
}

bool WallDamage::settleRecording(Recording& r)
{
    bool changed = !r.now.sameAs(r.last);
    if (changed)
        r.changedAt = m_frame;
    // The list just drawn is the one the next frame compares with; the
    // older one's storage is reused.
    std::swap(r.now, r.last);
    return changed;
}

void WallDamage::settle(gfx::Canvas& canvas, std::uint64_t wallKey, const std::vector<gfx::Rect>& topInk)
{
    if (wallKey != m_wallKey || m_frame == 1)
        m_wholeChangedAt = m_frame;
    m_wallKey = wallKey;
    if (settleRecording(m_top))
        m_wholeChangedAt = m_frame;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        Recording& r = m_panels[i];
        gfx::Rect ink = r.now.inkBounds().isEmpty() ? gfx::Rect {} : canvas.pixelAligned(r.now.inkBounds());
        if (settleRecording(r))
            r.area = unite(ink, r.lastArea);
        else
            r.area = ink;
        r.lastArea = ink;
    }

    // The frame this canvas last showed, if it is one of ours.
    std::uint64_t token = canvas.pixelsToken();
    Seen* seen = nullptr;
    for (auto& s : m_seen)
        if (token != 0 && s.token == token)
            seen = &s;
    std::uint64_t shown = seen ? seen->frame : 0;
    if (!seen && token != 0) {
        seen = &m_seen[m_nextSeen];
        m_nextSeen = (m_nextSeen + 1) % m_seen.size();
        seen->token = token;
    }
    if (seen)
        seen->frame = m_frame;

    m_repaint.clear();
    m_inRepaint.assign(m_panelCount, 0);
    m_repaintWhole = shown == 0 || m_wholeChangedAt > shown;
    m_changed.rects.clear();
    m_changed.whole = m_wholeChangedAt == m_frame;
    if (m_changed.whole)
        m_repaintWhole = true;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        const Recording& r = m_panels[i];
        if (r.area.isEmpty())
            continue;
        if (!m_repaintWhole && r.changedAt > shown)
            m_inRepaint[i] = 1;
        if (!m_changed.whole && r.changedAt == m_frame)
            m_changed.rects.push_back(r.area);
    }
    if (!m_repaintWhole)
        closeRepaint(topInk);
    if (m_repaintWhole)
        m_repaint.clear();
}

void WallDamage::closeRepaint(const std::vector<gfx::Rect>& topInk)
{
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < m_panelCount; ++i) {
            if (m_inRepaint[i])
                continue;
            const gfx::Rect& area = m_panels[i].area;
            for (std::size_t j = 0; j < m_panelCount; ++j)
                if (m_inRepaint[j] && m_panels[j].area.intersects(area)) {
                    m_inRepaint[i] = 1;
                    grew = true;
                    break;
                }
        }
    }
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        if (!m_inRepaint[i])
            continue;
        const gfx::Rect& area = m_panels[i].area;
        if (std::any_of(topInk.begin(), topInk.end(), [&](const gfx::Rect& t) { return t.intersects(area); })) {
            m_repaintWhole = true;
            return;
        }
        m_repaint.push_back(m_panels[i].area);
    }
}

bool WallDamage::touches(std::size_t i) const { return m_repaintWhole || (i < m_inRepaint.size() && m_inRepaint[i]); }

} // namespace glimmer
