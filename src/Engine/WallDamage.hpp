#pragma once

#include "Engine/CanvasHistory.hpp"
#include "Engine/InkPatches.hpp"
#include "Engine/PiecePatches.hpp"
#include "Gfx/DrawList.hpp"

#include <array>
#include <atomic>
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
// Only the top layer is clipped, and never through its ink: a change under
// the overlay box repaints all of the box, one under the alert border (which
// a clip would blend differently) everything.
//
// A changed panel that starts from a picture of its unchanged first calls,
// on a canvas that shows the frame before, is repainted only where the
// calls after the picture ink, this frame or the last: elsewhere the canvas
// already holds what the picture and those calls would leave. The screen is
// told, of every changed panel, only where its calls past those both frames
// share ink, as a few rects.
//
// Where only some cells of a grid or copies of a glyph run changed, that
// part is a few patches around them instead: the picture goes back under
// each patch and only the pieces in it are drawn again, every piece that
// meets a patch lying whole inside one, so no pixel blends twice. A box of
// the top layer repainted over such a panel becomes one more patch of it.
class WallDamage {
public:
    // Drops every recording and its storage: the next frame is painted
    // whole. A new layout puts other kinds in the same places, and a list
    // grown for the busiest kind a place ever held would otherwise stay
    // that big for good. Each canvas's kept pictures go at its next begin().
    void release();
    // Starts recording a frame of `panels` panels for `canvas`.
    void begin(gfx::Canvas& canvas, std::size_t panels);
    gfx::DrawList& panel(std::size_t i) { return m_panels[i].now; }
    std::size_t panelCount() const { return m_panelCount; }
    // Counts `release()`: a new layout puts other panels in the slots.
    std::uint64_t layouts() const { return m_layout; }
    // What is drawn over every panel (the alert border, the overlay box,
    // the scan lines).
    gfx::DrawList& top() { return m_top.now; }

    // Compares the recordings with the last frame's and decides what
    // `canvas` must repaint. `wallKey` stands for everything else the
    // picture depends on (the background, the layout, the bounds). Both
    // lists say where the top layer blends over panels: a change beneath
    // `topInk` repaints everything, one beneath `topBoxes` all of that box,
    // so that the clip the top layer is played under never cuts through ink
    // a clip blends differently.
    void settle(gfx::Canvas& canvas, std::uint64_t wallKey, const std::vector<gfx::Rect>& topInk,
        const std::vector<gfx::Rect>& topBoxes);

    // This frame's recordings, once settled.
    const gfx::DrawList& panelPicture(std::size_t i) const { return m_panels[i].last; }
    const gfx::DrawList& topPicture() const { return m_top.last; }
    // The canvas must be painted whole.
    bool repaintWhole() const { return m_repaintWhole; }
    // Else these rects, in points on device pixels; none when nothing changed.
    const std::vector<gfx::Rect>& repaint() const { return m_repaint; }
    // Where the background must be restored before the panels are played:
    // the repainted rects but those panels that put back a picture of their
    // whole area.
    const std::vector<gfx::Rect>& restore() const { return m_restore; }
    // Panel i draws into the repainted region and must be played again.
    bool touches(std::size_t i) const;
    // Panel i starts from a picture the canvas kept of its unchanged first
    // calls, which covers its whole area: the background under it needs no
    // restoring.
    bool startsFromPicture(std::size_t i) const { return i < m_usePicture.size() && m_usePicture[i] != noPicture; }
    // Where panel i draws, now or last frame, on device pixels.
    const gfx::Rect& area(std::size_t i) const { return m_panels[i].area; }
    // Panel i starts from its picture put back only under the part of its
    // area it repaints: the canvas shows the last frame, and outside that
    // part neither frame's calls past the picture ink.
    bool isNarrowed(std::size_t i) const { return i < m_narrowed.size() && m_narrowed[i]; }
    // Plays panel i onto `canvas`, starting from its kept picture when it
    // has one, and keeps a picture of its calls that did not change since
    // the last frame for the next. False, with nothing drawn, when the
    // canvas could not put the picture back: the caller restores the
    // background under `area(i)` and calls again, unless `repaintWhole()`
    // turned true (a panel repainted in part lost its picture), when it
    // paints the whole canvas.
    bool replayPanel(std::size_t i, gfx::Canvas& canvas);
    // What playing a panel came to.
    enum class Played { done, lostPicture, lostPart };
    // `replayPanel`'s work, which two threads may do at once for two
    // isolated panels on two canvases over the same pixels: a lost picture
    // is only reported. On `lostPart` the caller calls `abandonParts()`
    // once no panel is being played, and paints the canvas whole.
    Played playPanel(std::size_t i, gfx::Canvas& canvas);
    // Back to painting the whole canvas, every panel from its start.
    void abandonParts();
    // No other panel's area meets panel i's, now or last frame: it may be
    // played in any order, on any canvas over these pixels.
    bool isolated(std::size_t i) const { return i < m_isolated.size() && m_isolated[i]; }
    // The first call of panel i that its replay will draw: those before it
    // a kept picture holds.
    std::size_t playedFrom(std::size_t i) const
    {
        return startsFromPicture(i) ? m_panels[i].kept[m_usePicture[i]].length : 0;
    }
    // How many times a panel has started from a kept picture, and how many
    // of those put back only a part of it.
    std::uint64_t picturesPutBack() const { return m_picturesPutBack.load(std::memory_order_relaxed); }
    std::uint64_t picturePartsPutBack() const { return m_picturePartsPutBack.load(std::memory_order_relaxed); }
    // How many of those were put back in patches, only changed pieces drawn.
    std::uint64_t panelsPatched() const { return m_panelsPatched.load(std::memory_order_relaxed); }
    // Roughly what playing calls [from, to) of `list` costs, in device
    // pixels drawn; `pixelArea` is a device pixel's area in points.
    static double cost(const gfx::DrawList& list, std::size_t from, std::size_t to, double pixelArea);
    // What changed since the frame before, for the screen to take.
    const FrameDamage& changed() const { return m_changed; }

private:
    // A picture a canvas keeps of a panel's area after its first `length`
    // calls, which every frame since has recorded alike.
    struct Kept {
        std::uint64_t token = 0; // the canvas's pixels token
        std::uint64_t wallKey = 0;
        std::size_t length = 0; // 0: none
        gfx::Rect rect;
        std::uint64_t usedAt = 0; // frame number
    };
    // Frames of ink kept per panel: enough for a screen that hands out up
    // to three canvases in turn.
    static constexpr std::size_t inkHistory = 4;
    struct Recording {
        gfx::DrawList now;
        gfx::DrawList last;
        std::uint64_t changedAt = 0; // frame number
        // Where the lists of the last few frames inked, on device pixels, by
        // frame number modulo `inkHistory`, and those frames' numbers.
        std::array<gfx::Rect, inkHistory> inks {};
        std::array<std::uint64_t, inkHistory> inkFrame {};
        // Where this frame's list inks, and those since the frame the canvas
        // showed before.
        gfx::Rect area;
        // Where the calls past those both lists share ink, in either list:
        // all that differs from the last frame's pixels.
        InkPatches changedInk;
        // Whether that was found piece by piece, those pieces' inks, and the
        // patches they need from a picture of the shared calls.
        bool fine = false;
        std::vector<gfx::Rect> changedPieces;
        PiecePatches patches;
        bool patchable = false;
        std::size_t prefix = 0; // leading calls alike in this frame's list and the last
        // The share of its drawing a picture would have spared the panel,
        // on an average recent frame: high for a panel that changes often
        // after a long or wide unchanged start.
        float worth = 0;
        // What that share came to, in `cost`'s units a frame.
        float saving = 0;
        bool mayKeep = false; // ranked among the pictures the canvas has room for
        // One per canvas: a double-buffered screen draws into two.
        std::array<Kept, 2> kept {};
    };
    static constexpr std::uint8_t noPicture = 0xff;
    static constexpr std::uint64_t smoothing = 16; // frames the worth is averaged over
    bool settleRecording(Recording& r);
    // The top layer changed, but only inside its boxes.
    bool topChangedInBoxes(gfx::Canvas& canvas);
    static gfx::Rect aligned(gfx::Canvas& canvas, const gfx::Rect& r);
    // Where calls from `from` on ink, in this frame's list or the last.
    static gfx::Rect inkPast(gfx::Canvas& canvas, const Recording& r, std::size_t from);
    static void findChangedInk(gfx::Canvas& canvas, Recording& r);
    // The patches that repaint a changed panel from a picture of its first
    // `from` calls, seeded with its changed pieces; false when patches will
    // not do.
    static bool findPatches(gfx::Canvas& canvas, Recording& r, std::size_t from, PiecePatches& out);
    // Whether panel j's repainted part meets `area`.
    bool dirtyMeets(std::size_t j, const gfx::Rect& area) const;
    // Patches panel i, repainted in part, under the repainted boxes over it
    // too; false when it must be repainted whole. `grew` tells whether the
    // patches took more.
    bool patchUnderBoxes(gfx::Canvas& canvas, std::size_t i, bool& grew);
    // Starts an unchanged panel that a repainted box meets from its picture,
    // repainted in patches under the box alone, where it can.
    void startPatched(std::size_t i);
    void narrowRepaint(gfx::Canvas& canvas);
    void widen(std::size_t i);
    void choosePictures(gfx::Canvas& canvas);
    // Which kept picture each panel to be played starts from.
    void findPictures();
    // The kept picture of `r` this canvas can put back, or noPicture.
    std::uint8_t usablePicture(const Recording& r) const;
    void weighPictures(gfx::Canvas& canvas);

    void rankPictures(gfx::Canvas& canvas);
    void listRestores();
    void forgetPictures();
    void releaseOldPictures(gfx::Canvas& canvas);
    // Panels whose area meets the repainted region join it, as their own
    // replay would otherwise blend twice over pixels not restored; so does
    // all of any top layer box it meets.
    void closeRepaint(gfx::Canvas& canvas, const std::vector<gfx::Rect>& topInk);

    std::vector<Recording> m_panels;
    Recording m_top;
    std::size_t m_panelCount = 0;
    std::uint64_t m_frame = 0;
    std::uint64_t m_wholeChangedAt = 0;
    std::uint64_t m_wallKey = 0;
    CanvasHistory m_canvases;
    bool m_repaintWhole = true;
    std::uint64_t m_layout = 0; // counts release()
    std::vector<gfx::Rect> m_repaint;
    std::vector<std::uint8_t> m_inRepaint; // per panel
    std::vector<gfx::Rect> m_dirty; // per panel: what of its area is repainted
    std::vector<std::uint8_t> m_narrowed; // per panel: starts from part of its picture
    std::vector<PiecePatches> m_patches; // per panel repainted in part: its patches, if it takes them
    std::vector<gfx::Rect> m_topAreas; // the top layer's boxes, on device pixels
    std::vector<gfx::Rect> m_topChanges; // where the top layer's changed calls ink
    std::uint64_t m_topBoxesChangedAt = 0; // frame number
    std::uint64_t m_shown = 0; // the frame the canvas being drawn last showed
    std::vector<std::uint8_t> m_topInRepaint; // per top area
    std::vector<gfx::Rect> m_restore;
    std::vector<std::uint8_t> m_usePicture; // per panel: which Kept, or noPicture
    std::vector<std::uint8_t> m_isolated; // per panel: no other panel's area meets its own
    std::vector<std::size_t> m_ranking; // panels, worthiest first
    std::uint64_t m_rankedAt = 0; // frame number
    std::uint64_t m_framesRanked = 0; // since the pictures were last forgotten, up to the smoothing
    std::uint64_t m_token = 0; // this frame's canvas
    std::atomic<std::uint64_t> m_picturesPutBack = 0;
    std::atomic<std::uint64_t> m_picturePartsPutBack = 0;
    std::atomic<std::uint64_t> m_panelsPatched = 0;
    FrameDamage m_changed;
};

} // namespace glimmer
