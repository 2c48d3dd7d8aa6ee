#pragma once

#include "Engine/SideThread.hpp"
#include "Engine/WallDamage.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace glimmer {

// Plays a frame's panels, on two cores where the canvas can give a second
// canvas over its pixels and the frame has enough to draw. Only isolated
// panels go to the second core: they draw where no other panel draws, now
// or last frame, so the two threads touch disjoint pixels and the picture is
// byte for byte the one a single thread paints, whatever the timing. The
// shares are weighed by how long each panel took to play last time, which
// decides only who plays what, never what is drawn.
class PanelPlayer {
public:
    // 1 plays every panel on the calling thread; 2 lets a second one help,
    // on busy frames or, for tests, on every frame it can.
    void setThreads(int threads, bool everyFrame = false)
    {
        m_threads = threads;
        m_everyFrame = everyFrame;
    }
    int threads() const { return m_threads; }

    // Plays the panels `damage` marks as touched, or every panel when
    // `whole`. A panel whose kept picture was lost is played again from its
    // start, after `restore(area)` put the background back under it on
    // `canvas`. False, with the damage's parts abandoned, when a panel
    // repainted in part lost its picture in a frame not painted whole: the
    // caller paints the canvas whole.
    template <class Restore> bool play(WallDamage& damage, gfx::Canvas& canvas, bool whole, Restore&& restore)
    {
        startSide(damage, canvas, whole);
        bool lostPart = false;
        for (std::size_t i : m_mine) {
            WallDamage::Played played = timedPlay(damage, i, canvas);
            if (played == WallDamage::Played::done)
                continue;
            if (played == WallDamage::Played::lostPart && !whole) {
                lostPart = true;
                break;
            }
            restore(damage.area(i));
            damage.playPanel(i, canvas);
        }
        if (!finishSide(damage, whole, lostPart))
            return false;
        for (std::size_t i : m_lost) {
            restore(damage.area(i));
            damage.playPanel(i, canvas);
        }
        return true;
    }
    // How many frames had a second thread help, for benchmarks and tests.
    std::uint64_t framesShared() const { return m_framesShared; }

private:
    using Clock = std::chrono::steady_clock;
    // Plays panel i and notes how long it took.
    WallDamage::Played timedPlay(WallDamage& damage, std::size_t i, gfx::Canvas& canvas);
    // What playing panel i will likely take, in microseconds: what it took
    // last time, or a guess from where its calls ink before it has played.
    // Only panels played before go to the side.
    double expected(const WallDamage& damage, std::size_t i, double pixelArea) const;
    // Lists the frame's own panels and starts the side thread on its share,
    // where there is a second core's worth of work to share.
    void startSide(WallDamage& damage, gfx::Canvas& canvas, bool whole);
    // Splits the panels to play between the two threads, the heaviest
    // isolated ones first onto whichever has less to do; false when the
    // second would get too little to be worth waking.
    bool split(const WallDamage& damage, const gfx::Canvas& canvas, bool whole);
    // Waits for the side and abandons the parts if either thread lost one;
    // false when the canvas must then be painted whole.
    bool finishSide(WallDamage& damage, bool whole, bool lostPart);
    // The side thread's job: plays its panels, noting the lost ones.
    void playSide();

    int m_threads = 1;
    bool m_everyFrame = false;
    SideThread m_thread;
    std::function<void()> m_job = [this] { playSide(); };
    // This frame's, set before the side starts and read by it alone.
    WallDamage* m_damage = nullptr;
    gfx::Canvas* m_sideCanvas = nullptr;
    bool m_whole = false;
    bool m_shared = false; // the side plays a share of this frame
    std::vector<std::size_t> m_mine;
    std::vector<std::size_t> m_theirs;
    std::vector<std::size_t> m_lost; // the side's panels whose picture was lost
    std::vector<std::size_t> m_order; // isolated panels, heaviest first
    std::vector<double> m_expected; // per panel, this frame
    // Per panel: microseconds its last play took, 0 for none yet. Each
    // entry is written by the one thread that plays that panel.
    std::vector<double> m_took;
    std::uint64_t m_layout = 0; // the damage's layout the times are of
    bool m_sideLostPart = false;
    std::uint64_t m_framesShared = 0;
};

} // namespace glimmer
