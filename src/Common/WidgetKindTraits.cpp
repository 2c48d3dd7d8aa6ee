/*
 * Answers questions about a widget kind from one constant table. A lookup uses the kind's code as
 * the row number, so the rows must keep the enum's order. The chrome rectangle is built on that
 * lookup.
 */
#include "Common/WidgetKindTraits.hpp"

#include <algorithm>

namespace glimmer {

namespace {

    using F = FocusWidget;
    using P = PanelFill;

    // In the order of WidgetKind's codes.
    const WidgetKindTraits table[widgetKindCount] {
        { P::panelChrome, false, F::waveform }, // waveform
        { P::panelChrome, false, F::bars }, // bars
        { P::panelChrome, false, F::radar }, // radar
        { P::panelChrome, false, F::statusGrid }, // statusGrid
        { P::terminalFrame, false, F::terminal }, // terminal
        { P::panelChrome, false, F::gauge }, // gauge
        { P::panelChrome, false, F::arrays }, // arrays
        { P::panelChrome, false, F::scanMap }, // scanMap
        { P::none, true, std::nullopt }, // lcarsRail
        { P::none, true, F::banner }, // banner
        { P::panelChrome, false, std::nullopt, true }, // wireframe3D
        { P::panelChrome, false, std::nullopt }, // hexRing
        { P::panelChrome, false, std::nullopt }, // dataStream
        { P::panelChrome, false, std::nullopt }, // schematic
        { P::panelChrome, false, std::nullopt }, // circuitBoard
        { P::panelChrome, false, F::progressLadder }, // progressLadder
        { P::panelChrome, false, F::letterRing }, // letterRing
        { P::panelChrome, false, F::ledGrid }, // ledGrid
        { P::panelChrome, false, F::cascadeBars }, // cascadeBars
        { P::panelChrome, false, F::bitStream }, // bitStream
    };

} // namespace

// The reference points into a table that lasts for the whole run. The index is not checked, so the
// kind must be one of the enum's named values.
const WidgetKindTraits& traits(WidgetKind kind) { return table[static_cast<int>(kind)]; }

gfx::Rect chromeRect(WidgetKind kind, const gfx::Rect& frame)
{
    // In the table only wireframe3D sets this flag; other kinds get their frame back unchanged.
    if (!traits(kind).centredSquare)
        return frame;
    gfx::Rect r = frame.standardized();
    double side = std::min(r.width, r.height);
    // The shorter edge sets the side: a 300 by 200 frame at 0,0 gives a 200 square at x 50, y 0.
    return { r.midX() - side / 2, r.midY() - side / 2, side, side };
}

} // namespace glimmer
