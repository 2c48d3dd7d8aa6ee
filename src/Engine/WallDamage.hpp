#pragma once

#include "Gfx/DrawList.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace glimmer {

// What a frame changed on the wall: everything, or these rects (in points,
// on device pixels), or nothing when `rects` is empty and `whole` false.
struct FrameDamage {
    bool whole = true;
    std::vector<gfx::Rect> rects;
};

// Lets a frame repaint only the panels whose drawing changed. Each panel,
// and the layer above them all, is recorded; a panel that recorded the very
// calls it recorded last time has the same pixels, so it is not rasterised
// again. Nothing depends on a panel's own judgement of whether it changed,
// so nothing can be left stale by a wrong one, and a panel that inks past
// its frame is repainted wherever it inks, now or last time.
//
// Changed panels are played again without a clip, over their own patch of
// restored background: Cairo blends some edges a step differently under a
// clip, and the picture must stay byte for byte what a whole repaint gives.
// Only the top layer is clipped; a change under the overlay box or the
// alert border, which a clip would blend differently, repaints everything.
class WallDamage {
public:
    // Drops every recording and its storage: the next frame is painted
    // whole. A new layout puts other kinds in the same places, and a list
    // grown for the busiest kind a place ever held would otherwise stay
    // that big for good.
    void release();
    // Starts recording a frame of `panels` panels for `canvas`.
    void begin(gfx::Canvas& canvas, std::size_t panels);
    gfx::DrawList& panel(std::size_t i) { return m_panels[i].now; }
    // What is drawn over every panel (the alert border, the overlay box,
    // the scan lines).
    gfx::DrawList& top() { return m_top.now; }

    // Compares the recordings with the last frame's and decides what
    // `canvas` must repaint. `wallKey` stands for everything else the
    // picture depends on (the background, the layout, the bounds); `topInk`
    // lists where the top layer blends over panels.
    void settle(gfx::Canvas& canvas, std::uint64_t wallKey, const std::vector<gfx::Rect>& topInk);

    // This frame's recordings, once settled.
    const gfx::DrawList& panelPicture(std::size_t i) const { return m_panels[i].last; }
    const gfx::DrawList& topPicture() const { return m_top.last; }
    // The canvas must be painted whole.
    bool repaintWhole() const { return m_repaintWhole; }
    // Else these rects, in points on device pixels; none when nothing changed.
    const std::vector<gfx::Rect>& repaint() const { return m_repaint; }
    // Panel i draws into the repainted region and must be played again.
    bool touches(std::size_t i) const;
    // What changed since the frame before, for the screen to take.
    const FrameDamage& changed() const { return m_changed; }

private:
    struct Recording {
        gfx::DrawList now;
        gfx::DrawList last;
        std::uint64_t changedAt = 0; // frame number
        gfx::Rect lastArea; // where the previous list inked, on device pixels
        gfx::Rect area; // where this frame's list inks, and the last one if they differ
    };
    // The frame number a canvas last showed.
    struct Seen {
        std::uint64_t token = 0;
        std::uint64_t frame = 0;
    };
    bool settleRecording(Recording& r);
    // Panels whose area meets the repainted region join it, as their own
    // replay would otherwise blend twice over pixels not restored.
    void closeRepaint(const std::vector<gfx::Rect>& topInk);

    std::vector<Recording> m_panels;
    Recording m_top;
    std::size_t m_panelCount = 0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_wholeChangedAt = 0;
    std::uint64_t m_wallKey = 0;
    std::array<Seen, 4> m_seen {};
    std::size_t m_nextSeen = 0;
    bool m_repaintWhole = true;
    std::vector<gfx::Rect> m_repaint;
    std::vector<std::uint8_t> m_inRepaint; // per panel
    FrameDamage m_changed;
};

} // namespace glimmer
