#pragma once

#include "Gfx/Geometry.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmer {

// The twelve parts a board is built from; the order gives their codes 0...11.
enum class CompKind : int {
    icDIP,
    icSOIC,
    icQFP,
    resistor,
    capCeramic,
    capElectrolytic,
    diode,
    led,
    inductor,
    crystal,
    transistor,
    header,
};

inline constexpr int compKindCount = 12;
inline constexpr std::array<CompKind, compKindCount> allCompKinds { CompKind::icDIP, CompKind::icSOIC, CompKind::icQFP,
    CompKind::resistor, CompKind::capCeramic, CompKind::capElectrolytic, CompKind::diode, CompKind::led,
    CompKind::inductor, CompKind::crystal, CompKind::transistor, CompKind::header };

std::string_view toString(CompKind k);
std::optional<CompKind> compKindFromString(std::string_view s);
// Chips, crystals and transistors can be shown faulted; passives and the header cannot.
bool isFaultable(CompKind k);

// A printed circuit board in board units: the unit square, x to the right,
// y upwards. Trace widths and via sizes are screen points instead, so lines
// keep their weight whatever the panel's size. The same seed gives the same
// board on every machine: every random value comes from one SeededGenerator
// in a fixed order.
struct CircuitBoard {
    struct Trace {
        std::vector<gfx::Point> points; // a generated trace has 2 or 3
        double width = 1; // points
        bool powerRail = false; // the edge rails and their stubs
    };
    struct Component {
        gfx::Point origin; // lower-left corner of the body
        gfx::Size size;
        CompKind kind = CompKind::resistor;
        int pins = 2;
        std::string label;
        bool horizontal = true; // long side along x
        bool fault = false; // set by the widget for the one faulted part
    };
    struct Via {
        gfx::Point pos; // centre
        double size = 2; // outer diameter, points
    };
    struct Pulse {
        int traceIndex = 0;
        double t = 0; // fraction of the trace's length
        double speed = 0; // progress per second before scaling
        bool hot = false;
    };

    std::vector<Trace> traces;
    std::vector<Component> components;
    std::vector<Via> vias;
    std::vector<Pulse> pulses;
    int faultIndex = 0; // taken modulo the component count

    // Replaces the whole board with the one `seed` gives (0 stands for 0xDEADBEEF).
    void generate(std::uint64_t seed);

    // The components that may be shown faulted, ascending.
    std::vector<int> faultableIndices() const;
    // Appends them to `out` instead, so a caller can keep the storage.
    void faultableIndices(std::vector<int>& out) const;

    static gfx::Point centre(const Component& c);
    // The middle of `c`'s edge that faces `towards`.
    static gfx::Point anchor(const Component& c, gfx::Point towards);
    // Two points when the ends nearly line up, else an L through one corner.
    static void manhattan(gfx::Point a, gfx::Point b, bool preferHorizFirst, std::vector<gfx::Point>& out);

    // Where components may sit, and the gap each keeps on every side.
    static constexpr double minX = 0.07, minY = 0.11, maxX = 0.93, maxY = 0.88;
    static constexpr double clearance = 0.018;
    static constexpr std::size_t pulseCount = 10;

private:
    // Scratch space of the spanning tree, kept so a new board reuses it.
    std::vector<int> m_connected;
    std::vector<int> m_unconnected;
};

} // namespace glimmer
