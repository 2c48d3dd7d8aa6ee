/*
 * Defines the widget kinds, their count, a list to loop over and a compact set of them. The
 * integer codes tie these together: they index the name and traits tables and pick a kind's bit in
 * the set, so the enum, the count, the list and those tables have to change together.
 */
#pragma once

#include "Common/SharedEnums.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace glimmer {

enum class WidgetKind : int {
    waveform,
    bars,
    radar,
    statusGrid,
    terminal,
    gauge,
    arrays,
    scanMap,
    lcarsRail,
    banner,
    wireframe3D,
    hexRing,
    dataStream,
    schematic,
    circuitBoard,
    progressLadder,
    letterRing,
    ledGrid,
    cascadeBars,
    bitStream,
};

// One more than the last code, bitStream being 19; it sizes the tables indexed by kind.
inline constexpr int widgetKindCount = 20;

inline constexpr std::array<WidgetKind, widgetKindCount> allWidgetKinds { WidgetKind::waveform, WidgetKind::bars,
    WidgetKind::radar, WidgetKind::statusGrid, WidgetKind::terminal, WidgetKind::gauge, WidgetKind::arrays,
    WidgetKind::scanMap, WidgetKind::lcarsRail, WidgetKind::banner, WidgetKind::wireframe3D, WidgetKind::hexRing,
    WidgetKind::dataStream, WidgetKind::schematic, WidgetKind::circuitBoard, WidgetKind::progressLadder,
    WidgetKind::letterRing, WidgetKind::ledGrid, WidgetKind::cascadeBars, WidgetKind::bitStream };

std::string_view toString(WidgetKind k);
std::optional<WidgetKind> widgetKindFromString(std::string_view s);
// The scenario focus counterpart of a kind; six kinds have none.
std::optional<FocusWidget> focusCounterpart(WidgetKind k);

// A set of widget kinds as a bit mask: no allocation when effects are built
// for every widget call.
class WidgetKindSet {
public:
    WidgetKindSet() = default;
    WidgetKindSet(std::initializer_list<WidgetKind> ks)
    {
        for (auto k : ks)
            insert(k);
    }
    // The code is the bit number, so radar, code 2, sets the value 4. Codes must stay below 32,
    // the width of the mask.
    void insert(WidgetKind k) { m_bits |= std::uint32_t { 1 } << static_cast<int>(k); }
    bool contains(WidgetKind k) const { return (m_bits >> static_cast<int>(k)) & 1u; }
    bool empty() const { return m_bits == 0; }
    // Counts set bits, so a kind inserted twice counts once.
    int size() const { return __builtin_popcount(m_bits); }
    friend bool operator==(const WidgetKindSet&, const WidgetKindSet&) = default;

private:
    std::uint32_t m_bits = 0;
};

} // namespace glimmer
