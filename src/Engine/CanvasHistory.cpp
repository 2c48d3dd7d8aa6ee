/*
 * Two small tables searched entry by entry, one keyed by pixels token and one by canvas address,
 * each refilled in turn.
 */
#include "Engine/CanvasHistory.hpp"

namespace glimmer {

std::uint64_t CanvasHistory::show(std::uint64_t token, std::uint64_t frame)
{
    // Unused slots also hold token 0, so a search for it would match them.
    if (token == 0)
        return 0;
    Seen* seen = nullptr;
    for (auto& s : m_seen)
        if (s.token == token)
            seen = &s;
    std::uint64_t shown = seen ? seen->frame : 0;
    if (!seen) {
        seen = &m_seen[m_nextSeen];
        // Wraps after four, so a fifth token replaces the first entered, however lately that one
        // was shown.
        m_nextSeen = (m_nextSeen + 1) % m_seen.size();
        seen->token = token;
    }
    seen->frame = frame;
    return shown;
}

bool CanvasHistory::firstUnder(const gfx::Canvas& canvas, std::uint64_t layout)
{
    CanvasLayout* entry = nullptr;
    for (auto& c : m_layouts)
        if (c.canvas == &canvas)
            entry = &c;
    // A canvas known under another layout falls through and has its entry rewritten in place.
    if (entry && entry->layout == layout)
        return false;
    if (!entry) {
        entry = &m_layouts[m_nextLayout];
        m_nextLayout = (m_nextLayout + 1) % m_layouts.size();
    }
    *entry = { &canvas, layout };
    return true;
}

} // namespace glimmer
