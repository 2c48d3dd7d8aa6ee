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
        r.inkFrame = {};
    }
    m_top.now.release();
    m_top.last.release();
    m_wholeChangedAt = m_frame + 1;
    forgetPictures();
    // The canvases' own copies are as big as the old layout's panels; each
    // is told at its next frame, the first that has it at hand.
    ++m_layout;
}

void WallDamage::forgetPictures()
{
    for (auto& r : m_panels) {
        r.kept = {};
        r.worth = 0;
        r.saving = 0;
        r.mayKeep = false;
    }
    m_rankedAt = 0;
    m_framesRanked = 0;
}

void WallDamage::releaseOldPictures(gfx::Canvas& canvas)
{
    // A double-buffered screen draws into two canvases in turn, so each is
    // told once. A canvas not met before holds nothing of ours: letting it
    // go costs nothing.
    if (m_canvases.firstUnder(canvas, m_layout))
        canvas.releasePictures();
}

void WallDamage::begin(gfx::Canvas& canvas, std::size_t panels)
{
    ++m_frame;
    releaseOldPictures(canvas);
    if (m_panels.size() < panels)
        m_panels.resize(panels);
    for (std::size_t i = 0; i < panels; ++i)
        m_panels[i].now.reset(canvas);
    m_top.now.reset(canvas);
    if (panels != m_panelCount) {
        m_wholeChangedAt = m_frame;
        forgetPictures();
    }
    m_panelCount = panels;
}

bool WallDamage::settleRecording(Recording& r)
{
    // One walk over the calls tells both whether the panel changed and how
    // much of it did not.
    r.prefix = r.now.commonPrefix(r.last);
    const bool changed = r.prefix != r.now.size() || r.now.size() != r.last.size();
    if (changed)
        r.changedAt = m_frame;
    // A picture stays good while every frame repeats the calls it holds.
    for (Kept& k : r.kept)
        if (k.length > r.prefix)
            k.length = 0;
    // The list just drawn is the one the next frame compares with; the
    // older one's storage is reused.
    std::swap(r.now, r.last);
    return changed;
}

void WallDamage::settle(gfx::Canvas& canvas, std::uint64_t wallKey, const std::vector<gfx::Rect>& topInk,
    const std::vector<gfx::Rect>& topBoxes)
{
    if (wallKey != m_wallKey || m_frame == 1)
        m_wholeChangedAt = m_frame;
    m_wallKey = wallKey;
    m_topAreas.clear();
    for (const auto& t : topBoxes)
        if (!t.isEmpty())
            m_topAreas.push_back(canvas.pixelAligned(t));
    if (settleRecording(m_top) && !topChangedInBoxes(canvas))
        m_wholeChangedAt = m_frame;
    // The frame this canvas last showed, if it is one of ours.
    std::uint64_t token = canvas.pixelsToken();
    m_token = token;
    const std::uint64_t shown = m_canvases.show(token, m_frame);
    m_shown = shown;
    // A canvas further behind than the inks kept is painted whole.
    const bool tooOld = shown + inkHistory <= m_frame;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        Recording& r = m_panels[i];
        gfx::Rect ink = aligned(canvas, r.now.inkBounds());
        const bool changed = settleRecording(r);
        // The canvas holds the pixels of the frame it showed, so the panel
        // may differ from them wherever it inked since: a double-buffered
        // screen's canvas is a frame further behind than the last.
        const std::size_t slot = m_frame % inkHistory;
        r.inks[slot] = ink;
        r.inkFrame[slot] = m_frame;
        r.area = ink;
        for (std::uint64_t back = 1; back < inkHistory && !tooOld; ++back) {
            const std::uint64_t f = m_frame - back;
            if (f < shown || f == 0)
                break;
            if (r.inkFrame[f % inkHistory] == f)
                r.area = unite(r.area, r.inks[f % inkHistory]);
        }
        if (changed) {
            findChangedInk(canvas, r);
        } else {
            r.changedInk.clear();
            r.fine = r.patchable = false;
        }
    }

    m_repaint.clear();
    m_inRepaint.assign(m_panelCount, 0);
    m_repaintWhole = shown == 0 || tooOld || m_wholeChangedAt > shown;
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
        // Both frames leave the same pixels wherever neither one's calls
        // past those they share ink: each call blends only where it inks.
        if (!m_changed.whole && r.changedAt == m_frame)
            m_changed.rects.insert(m_changed.rects.end(), r.changedInk.begin(), r.changedInk.end());
    }
    if (!m_changed.whole && m_topBoxesChangedAt == m_frame)
        m_changed.rects.insert(m_changed.rects.end(), m_topAreas.begin(), m_topAreas.end());
    m_dirty.resize(m_panelCount);
    m_patches.resize(m_panelCount);
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        m_dirty[i] = m_panels[i].area;
        m_patches[i].clear();
    }
    m_narrowed.assign(m_panelCount, 0);
    choosePictures(canvas);
    if (!m_repaintWhole) {
        if (shown + 1 == m_frame)
            narrowRepaint(canvas);
        closeRepaint(canvas, topInk);
    }
    if (m_repaintWhole) {
        m_repaint.clear();
        m_narrowed.assign(m_panelCount, 0);
        for (PiecePatches& p : m_patches)
            p.clear();
    }
    // Panels the closing brought in, or all of them now, may start from
    // pictures too.
    findPictures();
    weighPictures(canvas);
    listRestores();
}

bool WallDamage::topChangedInBoxes(gfx::Canvas& canvas)
{
    // A box over the panels (the story's overlay) that flashes or takes a
    // new text changes nothing outside it: the box is repainted, with the
    // panels under it, as when a panel under it changes. After the swap
    // `last` is this frame's list and `now` the one before.
    if (m_topAreas.empty() || !m_top.last.changedInk(m_top.now, m_topChanges))
        return false;
    for (const gfx::Rect& ink : m_topChanges) {
        const gfx::Rect a = aligned(canvas, ink);
        auto holds = [&](const gfx::Rect& box) { return gfx::intersect(box, a) == a; };
        if (!a.isEmpty() && std::none_of(m_topAreas.begin(), m_topAreas.end(), holds))
            return false;
    }
    m_topBoxesChangedAt = m_frame;
    return true;
}

gfx::Rect WallDamage::aligned(gfx::Canvas& canvas, const gfx::Rect& r)
{
    return r.isEmpty() ? gfx::Rect {} : canvas.pixelAligned(r);
}

gfx::Rect WallDamage::inkPast(gfx::Canvas& canvas, const Recording& r, std::size_t from)
{
    // After the swap `last` is this frame's list and `now` the one before.
    return unite(
        aligned(canvas, r.last.inkBounds(from, r.last.size())), aligned(canvas, r.now.inkBounds(from, r.now.size())));
}

void WallDamage::findChangedInk(gfx::Canvas& canvas, Recording& r)
{
    r.changedInk.clear();
    // Lists of one shape tell which calls, or which cells and copies of a
    // call, differ; else every call past those they share may.
    r.fine = r.last.changedInk(r.now, r.changedPieces);
    if (r.fine) {
        for (const gfx::Rect& q : r.changedPieces)
            r.changedInk.add(q);
    } else {
        for (std::size_t i = r.prefix; i < r.last.size(); ++i)
            r.changedInk.add(r.last.callInk(i));
        for (std::size_t i = r.prefix; i < r.now.size(); ++i)
            r.changedInk.add(r.now.callInk(i));
    }
    r.changedInk.alignWith([&](const gfx::Rect& q) { return gfx::intersect(aligned(canvas, q), r.area); });
    // What a picture of the shared calls would spare, for the ranking.
    r.patchable = r.fine && findPatches(canvas, r, r.prefix, r.patches);
}

bool WallDamage::findPatches(gfx::Canvas& canvas, Recording& r, std::size_t from, PiecePatches& out)
{
    out.clear();
    // Pieces apart from one another each take a patch of their own.
    if (!r.fine || r.changedPieces.size() > 2 * PiecePatches::most)
        return false;
    auto align = [&](const gfx::Rect& q) { return aligned(canvas, q); };
    // Past a third of the panel, one box around the change costs no more.
    const double most = r.area.w() * r.area.h() / 3;
    for (const gfx::Rect& q : r.changedPieces)
        if (!out.add(align(q)) || out.area() > most)
            return false;
    return out.close(r.last, from, align) && out.area() <= most;
}

void WallDamage::startPatched(std::size_t i)
{
    // An unchanged panel brought in by a box over it: on a canvas showing
    // the frame before, only its part under the box changes, where its
    // picture goes back. No other panel meets its area.
    const Recording& r = m_panels[i];
    if (m_shown + 1 != m_frame || m_token == 0 || r.changedAt == m_frame || !r.mayKeep || i >= m_isolated.size()
        || !m_isolated[i] || startsFromPicture(i))
        return;
    m_usePicture[i] = usablePicture(r);
    if (!startsFromPicture(i))
        return;
    m_narrowed[i] = 1;
    m_dirty[i] = gfx::Rect {};
    m_patches[i].clear();
}

bool WallDamage::dirtyMeets(std::size_t j, const gfx::Rect& area) const
{
    if (j < m_patches.size() && !m_patches[j].empty())
        return m_patches[j].meets(area);
    return m_dirty[j].intersects(area);
}

bool WallDamage::patchUnderBoxes(gfx::Canvas& canvas, std::size_t i, bool& grew)
{
    grew = false;
    PiecePatches& patches = m_patches[i];
    const Recording& r = m_panels[i];
    if (!m_narrowed[i] || !startsFromPicture(i) || (patches.empty() && !m_dirty[i].isEmpty()))
        return false;
    // The box is restored from the background, so under it the panel's
    // picture goes back too, and every piece of it drawn again.
    for (std::size_t t = 0; t < m_topAreas.size(); ++t) {
        if (!m_topInRepaint[t] || !m_topAreas[t].intersects(r.area))
            continue;
        const gfx::Rect part = gfx::intersect(m_topAreas[t], r.area);
        const std::size_t before = patches.size();
        const gfx::Rect bounds = patches.bounds();
        if (!patches.add(part))
            return false;
        grew = grew || patches.size() != before || !(patches.bounds() == bounds);
    }
    if (!grew)
        return true;
    auto align = [&](const gfx::Rect& q) { return aligned(canvas, q); };
    if (!patches.close(r.last, r.kept[m_usePicture[i]].length, align))
        return false;
    m_dirty[i] = patches.bounds();
    return true;
}

void WallDamage::narrowRepaint(gfx::Canvas& canvas)
{
    // The canvas holds the last frame, so a changed panel that starts from
    // a picture of its first calls differs from it only where the calls
    // past the picture ink, this frame or the last; the rest of its area
    // already holds what putting the picture back and playing the calls
    // again would leave there. No other panel meets its area, or it would
    // keep no picture.
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        Recording& r = m_panels[i];
        if (!startsFromPicture(i) || r.changedAt != m_frame)
            continue;
        const std::size_t length = r.kept[m_usePicture[i]].length;
        m_dirty[i] = gfx::intersect(inkPast(canvas, r, length), r.area);
        m_narrowed[i] = 1;
        PiecePatches& patches = m_patches[i];
        const bool patched
            = length == r.prefix && r.patchable ? (patches = r.patches, true) : findPatches(canvas, r, length, patches);
        if (patched && patches.area() < m_dirty[i].w() * m_dirty[i].h())
            m_dirty[i] = patches.bounds();
        else
            patches.clear();
        if (m_dirty[i].isEmpty())
            m_inRepaint[i] = 0;
    }
}

void WallDamage::widen(std::size_t i)
{
    m_dirty[i] = m_panels[i].area;
    m_narrowed[i] = 0;
    m_patches[i].clear();
}

void WallDamage::abandonParts()
{
    m_repaintWhole = true;
    m_repaint.clear();
    m_restore.clear();
    m_narrowed.assign(m_panelCount, 0);
    m_usePicture.assign(m_panelCount, noPicture);
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        m_dirty[i] = m_panels[i].area;
        m_patches[i].clear();
    }
}

void WallDamage::rankPictures(gfx::Canvas& canvas)
{
    // Putting a picture back copies all of its bytes, and a picture of a
    // panel that seldom changes or redraws most of its calls anyway spares
    // less than that costs, or nothing for the memory it holds.
    constexpr float leastWorth = 0.1f;
    m_rankedAt = m_frame;
    m_ranking.clear();
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        m_panels[i].mayKeep = false;
        if (m_isolated[i] && m_panels[i].worth >= leastWorth)
            m_ranking.push_back(i);
    }
    // What each spares for the bytes it takes: a wide grid that changes
    // in a few cells now and then spares more than a ring that redraws
    // most of itself every frame.
    auto perByte = [&](std::size_t i) {
        const std::size_t bytes = canvas.pictureSize(m_panels[i].area);
        return bytes > 0 ? m_panels[i].saving / static_cast<double>(bytes) : 0.0;
    };
    std::stable_sort(
        m_ranking.begin(), m_ranking.end(), [&](std::size_t a, std::size_t b) { return perByte(a) > perByte(b); });
    // The budget holds the worthiest; one too big for what is left does
    // not stop a smaller one further down.
    std::size_t room = canvas.pictureBudget();
    for (std::size_t i : m_ranking) {
        const std::size_t bytes = canvas.pictureSize(m_panels[i].area);
        if (bytes == 0 || bytes > room)
            continue;
        room -= bytes;
        m_panels[i].mayKeep = true;
    }
}

void WallDamage::choosePictures(gfx::Canvas& canvas)
{
    m_usePicture.assign(m_panelCount, noPicture);
    m_isolated.assign(m_panelCount, 0);
    if (m_token == 0)
        return;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        const gfx::Rect& area = m_panels[i].area;
        if (area.isEmpty())
            continue;
        // A picture holds everything under the area, so no other panel may
        // draw there: its pixels would be caught in the picture.
        bool alone = true;
        for (std::size_t j = 0; j < m_panelCount && alone; ++j)
            alone = j == i || m_panels[j].area.isEmpty() || !m_panels[j].area.intersects(area);
        m_isolated[i] = alone;
    }
    // Ranked on what the pictures spared up to the last frame: this one's
    // share is known only once the repainted region is.
    if (m_framesRanked < smoothing || m_frame >= m_rankedAt + smoothing)
        rankPictures(canvas);
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        Recording& r = m_panels[i];
        if (r.mayKeep)
            continue;
        for (Kept& k : r.kept)
            if (k.token == m_token)
                k.length = 0;
        canvas.dropPicture(i);
    }
    findPictures();
}

void WallDamage::findPictures()
{
    if (m_token == 0)
        return;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        const Recording& r = m_panels[i];
        if (r.mayKeep && touches(i) && !startsFromPicture(i))
            m_usePicture[i] = usablePicture(r);
    }
}

std::uint8_t WallDamage::usablePicture(const Recording& r) const
{
    for (std::size_t k = 0; k < r.kept.size(); ++k) {
        const Kept& kept = r.kept[k];
        if (kept.length > 0 && kept.token == m_token && kept.wallKey == m_wallKey && kept.rect == r.area)
            return static_cast<std::uint8_t>(k);
    }
    return noPicture;
}

void WallDamage::weighPictures(gfx::Canvas& canvas)
{
    // What a picture would have spared each panel this frame: the share of
    // its drawing, by the pixels its calls ink, that it repeats, when it is
    // played again at all (changed, or under something that did). Smoothed over some sixteen frames, so the ranking
    // follows what a panel does over seconds rather than flickering; a new layout starts from the mean of its first
    // frames, ranked at each of them, so its panels need not wait for their pictures.
    if (m_token == 0)
        return;
    m_framesRanked = std::min(m_framesRanked + 1, smoothing);
    const double pixelWidth = canvas.pixelWidth();
    const double pixelArea = pixelWidth > 0 ? 1 / (pixelWidth * pixelWidth) : 1;
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        Recording& r = m_panels[i];
        float spared = 0;
        double all = 0;
        if (touches(i)) {
            const double shared = cost(r.last, 0, r.prefix, pixelArea);
            all = shared + cost(r.last, r.prefix, r.last.size(), pixelArea);
            spared = all > 0 ? static_cast<float>(shared / all) : 0.0f;
            // A change in a few pieces repaints only their patches.
            const double area = r.area.w() * r.area.h();
            if (r.patchable && r.changedAt == m_frame && area > 0)
                spared = std::max(spared, static_cast<float>(1 - r.patches.area() / area));
        }
        r.worth += (spared - r.worth) / float(m_framesRanked);
        r.saving += (static_cast<float>(spared * all) - r.saving) / float(m_framesRanked);
    }
}

double WallDamage::cost(const gfx::DrawList& list, std::size_t from, std::size_t to, double pixelArea)
{
    // A call's pixels count, but so does what every call costs beyond
    // them: a panel's fill under a few strokes is most of its drawing. Each
    // cell of a grid and each copy of a glyph run costs about as much.
    constexpr double perCall = 600; // pixels' worth
    double c = 0;
    for (std::size_t k = from; k < to && k < list.size(); ++k) {
        const gfx::Rect ink = list.callInk(k);
        if (!ink.isEmpty())
            c += ink.width * ink.height * pixelArea
                + perCall * static_cast<double>(std::max<std::size_t>(1, list.pieces(k)));
    }
    return c;
}

void WallDamage::listRestores()
{
    m_restore.clear();
    if (m_repaintWhole)
        return;
    for (std::size_t i = 0; i < m_panelCount; ++i)
        if (m_inRepaint[i] && !startsFromPicture(i))
            m_restore.push_back(m_dirty[i]);
    for (std::size_t t = 0; t < m_topAreas.size(); ++t)
        if (m_topInRepaint[t])
            m_restore.push_back(m_topAreas[t]);
}

bool WallDamage::replayPanel(std::size_t i, gfx::Canvas& canvas)
{
    Played played = playPanel(i, canvas);
    if (played == Played::lostPart)
        abandonParts();
    return played == Played::done;
}

WallDamage::Played WallDamage::playPanel(std::size_t i, gfx::Canvas& canvas)
{
    Recording& r = m_panels[i];
    const gfx::DrawList& list = r.last;
    const std::size_t n = list.size();
    std::size_t from = 0;
    const bool part = isNarrowed(i);
    if (part && m_patches[i].empty() && m_dirty[i].isEmpty()) {
        m_usePicture[i] = noPicture;
        return Played::done;
    }
    if (part && !m_patches[i].empty()) {
        Kept& kept = r.kept[m_usePicture[i]];
        m_usePicture[i] = noPicture;
        for (const gfx::Rect& patch : m_patches[i])
            if (!canvas.putPicturePartBack(i, r.area, patch)) {
                kept.length = 0;
                return Played::lostPart;
            }
        list.replay(canvas, 0, kept.length, true);
        kept.usedAt = m_frame;
        m_picturesPutBack.fetch_add(1, std::memory_order_relaxed);
        m_picturePartsPutBack.fetch_add(1, std::memory_order_relaxed);
        m_panelsPatched.fetch_add(1, std::memory_order_relaxed);
        list.replayPieces(canvas, kept.length, n, m_patches[i].rects());
        return Played::done;
    }
    if (startsFromPicture(i)) {
        Kept& kept = r.kept[m_usePicture[i]];
        m_usePicture[i] = noPicture;
        if (!(part ? canvas.putPicturePartBack(i, r.area, m_dirty[i]) : canvas.putPictureBack(i, r.area))) {
            kept.length = 0;
            // Outside the part, the pixels are the last frame's with the
            // top layer over them, and the background cannot be restored
            // there without losing that.
            return part ? Played::lostPart : Played::lostPicture;
        }
        list.replay(canvas, 0, kept.length, true);
        from = kept.length;
        kept.usedAt = m_frame;
        m_picturesPutBack.fetch_add(1, std::memory_order_relaxed);
        if (part)
            m_picturePartsPutBack.fetch_add(1, std::memory_order_relaxed);
    }
    // The calls this frame shares with the last are likely to recur: keep
    // the pixels they leave, unless a picture already holds them.
    const std::size_t upTo = std::min(r.prefix, n);
    if (m_token != 0 && r.mayKeep && i < m_isolated.size() && m_isolated[i] && upTo > from && list.inks(from, upTo)) {
        list.replay(canvas, from, upTo, false);
        from = upTo;
        Kept* slot = &r.kept[0];
        for (Kept& k : r.kept) {
            if (k.token == m_token) {
                slot = &k;
                break;
            }
            if (k.length == 0 || k.usedAt < slot->usedAt)
                slot = &k;
        }
        // Outside the part the calls since the picture ink nothing, so the
        // picture already holds what they leave there; the canvas, the top
        // layer over it.
        if (part ? canvas.keepPicturePart(i, r.area, m_dirty[i]) : canvas.keepPicture(i, r.area))
            *slot = Kept { m_token, m_wallKey, upTo, r.area, m_frame };
        else
            slot->length = 0;
    }
    list.replay(canvas, from, n, false);
    return Played::done;
}

void WallDamage::closeRepaint(gfx::Canvas& canvas, const std::vector<gfx::Rect>& topInk)
{
    // A box whose own drawing changed since the canvas last showed a frame
    // is repainted whatever lies under it.
    m_topInRepaint.assign(m_topAreas.size(), m_topBoxesChangedAt > m_shown ? 1 : 0);
    auto meetsRepaint = [&](const gfx::Rect& area) {
        for (std::size_t j = 0; j < m_panelCount; ++j)
            if (m_inRepaint[j] && dirtyMeets(j, area))
                return true;
        for (std::size_t t = 0; t < m_topAreas.size(); ++t)
            if (m_topInRepaint[t] && m_topAreas[t].intersects(area))
                return true;
        return false;
    };
    auto meetsRepaintedBox = [&](const gfx::Rect& area) {
        for (std::size_t t = 0; t < m_topAreas.size(); ++t)
            if (m_topInRepaint[t] && m_topAreas[t].intersects(area))
                return true;
        return false;
    };
    for (bool widened = true; widened;) {
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t t = 0; t < m_topAreas.size(); ++t)
                if (!m_topInRepaint[t] && meetsRepaint(m_topAreas[t]))
                    m_topInRepaint[t] = 1, grew = true;
            for (std::size_t i = 0; i < m_panelCount; ++i) {
                const gfx::Rect& area = m_panels[i].area;
                if (!m_inRepaint[i] && !area.isEmpty() && meetsRepaint(area)) {
                    m_inRepaint[i] = 1, grew = true;
                    startPatched(i);
                }
            }
        }
        // A box restored from the background takes the pixels a panel
        // repainted in part keeps outside its part: that panel is repainted
        // whole, which may bring in more.
        // A panel repainted in patches takes one under the box instead.
        widened = false;
        for (std::size_t i = 0; i < m_panelCount; ++i)
            if (m_narrowed[i] && meetsRepaintedBox(m_panels[i].area)) {
                bool grew = false;
                if (patchUnderBoxes(canvas, i, grew)) {
                    widened = widened || grew;
                    continue;
                }
                widen(i);
                m_inRepaint[i] = 1;
                widened = true;
            }
    }
    for (const auto& ink : topInk)
        if (meetsRepaint(ink)) {
            m_repaintWhole = true;
            return;
        }
    for (std::size_t i = 0; i < m_panelCount; ++i) {
        if (!m_inRepaint[i])
            continue;
        if (m_patches[i].empty())
            m_repaint.push_back(m_dirty[i]);
        else
            m_repaint.insert(m_repaint.end(), m_patches[i].begin(), m_patches[i].end());
    }
    for (std::size_t t = 0; t < m_topAreas.size(); ++t)
        if (m_topInRepaint[t])
            m_repaint.push_back(m_topAreas[t]);
}

bool WallDamage::touches(std::size_t i) const { return m_repaintWhole || (i < m_inRepaint.size() && m_inRepaint[i]); }

} // namespace glimmer
