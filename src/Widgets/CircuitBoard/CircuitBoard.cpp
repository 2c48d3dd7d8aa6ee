/*
 * Builds a random circuit board from a seed: parts scattered without overlap, traces that join
 * them, vias and moving pulses. The stages in generate depend on each other: parts are placed
 * first, the faulted one is picked from them, traces run between their edges, and pulses are dealt
 * over the finished trace list. One generator is passed through all of it, so adding, dropping or
 * moving a single draw can change the rest of the board for a given seed.
 */
#include "Widgets/CircuitBoard/CircuitBoard.hpp"

#include "Layout/SeededGenerator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimmer {

namespace {

    // The board's draw forms, all from one generator so the order of draws
    // alone fixes the board.
    struct Draws {
        SeededGenerator gen;

        // `n` must be positive: the cast to an unsigned bound would turn a negative one into a
        // huge number.
        int below(int n) { return static_cast<int>(gen.next(static_cast<std::uint64_t>(n))); }
        // Both ends reachable: an integer below 2^53 + 1 scaled by 2^-53.
        double uniform(double a, double b)
        {
            constexpr std::uint64_t top = std::uint64_t { 1 } << 53;
            std::uint64_t r = gen.next(top + 1);
            // The top draw returns `b` itself, since a + (b - a) may round to a neighbouring
            // value.
            if (r == top)
                return b;
            return a + (b - a) * (static_cast<double>(r) * 0x1p-53);
        }
        bool coin() { return ((gen.next() >> 17) & 1u) == 0; }
        template <typename T, std::size_t N> T pick(const std::array<T, N>& list)
        {
            return list[static_cast<std::size_t>(below(static_cast<int>(N)))];
        }
    };

    // Both rectangles of an overlap test are grown, so two bodies end up about 0.036 apart, twice
    // the clearance, on at least one axis.
    gfx::Rect grown(const CircuitBoard::Component& c)
    {
        constexpr double g = CircuitBoard::clearance;
        return { c.origin.x - g, c.origin.y - g, c.size.width + 2 * g, c.size.height + 2 * g };
    }

    // Horizontal plus vertical gap between the centres, in keeping with L-shaped traces. Centres
    // 0.3 apart in x and 0.4 in y count as 0.7, not 0.5.
    double distance(const CircuitBoard::Component& a, const CircuitBoard::Component& b)
    {
        gfx::Point p = CircuitBoard::centre(a), q = CircuitBoard::centre(b);
        return std::abs(p.x - q.x) + std::abs(p.y - q.y);
    }

    using Names = std::array<std::string_view, 5>;
    constexpr std::array<int, 4> qfpPins { 32, 44, 48, 64 };
    constexpr Names qfpNames { "MCU", "FPGA", "ASIC", "SOC", "DSP" };
    constexpr std::array<int, 3> headerPins { 4, 6, 8 };

    // DIPs and SOICs share a shape rule and differ in their numbers.
    struct ChipGroup {
        CompKind kind;
        std::array<int, 5> pins;
        Names labels;
        double shortLo, shortHi; // range of the short side
    };
    constexpr ChipGroup chipGroups[] = {
        { CompKind::icDIP, { 8, 14, 16, 20, 24 }, { "7400", "ATMEGA", "EEPROM", "UART", "OPAMP" }, 0.045, 0.065 },
        { CompKind::icSOIC, { 6, 8, 10, 14, 16 }, { "FLASH", "REG", "MUX", "TEMP", "DAC" }, 0.028, 0.04 },
    };

    std::string numbered(std::string_view prefix, int n)
    {
        std::string s(prefix);
        s += std::to_string(n);
        return s;
    }

    // The parts that get a power stub. This is not the set isFaultable gives: headers are in,
    // crystals and transistors are out.
    bool isChipOrHeader(CompKind k)
    {
        return k == CompKind::icDIP || k == CompKind::icSOIC || k == CompKind::icQFP || k == CompKind::header;
    }

    // One board's placement: every candidate is tested before a new origin is
    // drawn, so a call makes `attempts` draws and tests only `attempts - 1`
    // of the drawn origins.
    struct Placer {
        Draws& draws;
        std::vector<CircuitBoard::Component>& placed;

        bool overlapsExisting(const CircuitBoard::Component& c) const
        {
            gfx::Rect r = grown(c);
            for (const auto& other : placed)
                if (r.intersects(grown(other)))
                    return true;
            return false;
        }

        bool fits(const CircuitBoard::Component& c) const
        {
            return c.origin.x >= CircuitBoard::minX && c.origin.y >= CircuitBoard::minY
                && c.origin.x + c.size.width <= CircuitBoard::maxX && c.origin.y + c.size.height <= CircuitBoard::maxY
                && !overlapsExisting(c);
        }

        // Takes the part by value because each retry overwrites its origin. The number of draws
        // used depends on how soon a spot fits, so changing a size or bound can shift the draws
        // that follow.
        bool tryPlace(CircuitBoard::Component c, int attempts)
        {
            for (int i = 0; i < attempts; ++i) {
                if (fits(c)) {
                    placed.push_back(std::move(c));
                    return true;
                }
                // The range is wider than some parts allow: a body 0.15 wide at x = 0.82 would
                // reach 0.97, past maxX, and fails the next test.
                c.origin.x = draws.uniform(0.08, 0.82);
                c.origin.y = draws.uniform(0.12, 0.78);
            }
            return false;
        }
    };

    // Places the large chips first, while there is the most free space. Every part but the header
    // starts at (0, 0), which is out of bounds, so its first test fails and a drawn position
    // follows. The results of tryPlace are ignored: the counts below are upper limits, and a
    // dropped part leaves a gap in the numbering.
    void placeComponents(Draws& d, Placer& placer)
    {
        using C = CircuitBoard::Component;

        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            double side = d.uniform(0.11, 0.15);
            int pins = d.pick(qfpPins);
            std::string_view label = d.pick(qfpNames);
            placer.tryPlace(C { {}, { side, side }, CompKind::icQFP, pins, std::string(label), true }, 40);
        }

        for (const auto& g : chipGroups) {
            for (int i = 0, n = 2 + d.below(2); i < n; ++i) {
                int pins = d.pick(g.pins);
                bool horizontal = d.coin();
                double shortSide = d.uniform(g.shortLo, g.shortHi);
                std::string_view label = d.pick(g.labels);
                // The cap changes just the upright DIP with 24 pins: 24 * 0.0065 + 0.04 = 0.196
                // becomes 0.18, while a horizontal one stays under 0.2.
                double longSide = g.kind == CompKind::icDIP ? std::min(pins * 0.0065 + 0.04, horizontal ? 0.2 : 0.18)
                                                            : pins * 0.005 + 0.03;
                gfx::Size size = horizontal ? gfx::Size { longSide, shortSide } : gfx::Size { shortSide, longSide };
                placer.tryPlace(C { {}, size, g.kind, pins, std::string(label), horizontal }, 40);
            }
        }

        for (int i = 0, n = 5 + d.below(3); i < n; ++i) {
            bool horizontal = d.coin();
            double w = horizontal ? d.uniform(0.04, 0.065) : d.uniform(0.012, 0.018);
            double h = horizontal ? d.uniform(0.012, 0.018) : d.uniform(0.04, 0.065);
            placer.tryPlace(C { {}, { w, h }, CompKind::resistor, 2, numbered("R", i + 1), horizontal }, 30);
        }

        // Electrolytics count from C10, so capacitor labels never repeat.
        for (int i = 0, n = 3 + d.below(3); i < n; ++i) {
            // Both kinds share the counter `i`, so ceramic, electrolytic, ceramic are numbered C1,
            // C11, C3.
            if (d.coin()) {
                double s = d.uniform(0.018, 0.03);
                double h = s * d.uniform(0.75, 1);
                placer.tryPlace(C { {}, { s, h }, CompKind::capCeramic, 2, numbered("C", i + 1), true }, 30);
            } else {
                double dia = d.uniform(0.022, 0.036);
                double h = dia * d.uniform(1.1, 1.4);
                placer.tryPlace(C { {}, { dia, h }, CompKind::capElectrolytic, 2, numbered("C", i + 10), false }, 30);
            }
        }

        for (int i = 0, n = 2 + d.below(2); i < n; ++i) {
            bool led = d.coin();
            bool horizontal = d.coin();
            gfx::Size size = horizontal ? gfx::Size { 0.038, 0.015 } : gfx::Size { 0.015, 0.038 };
            placer.tryPlace(
                C { {}, size, led ? CompKind::led : CompKind::diode, 2, numbered(led ? "D" : "CR", i + 1), horizontal },
                25);
        }

        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            double s = d.uniform(0.03, 0.045);
            placer.tryPlace(C { {}, { s, 0.7 * s }, CompKind::inductor, 2, numbered("L", i + 1), true }, 25);
        }

        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            double side = d.uniform(0.032, 0.05);
            placer.tryPlace(C { {}, { side, side }, CompKind::crystal, 4, numbered("Y", i + 1), true }, 25);
        }

        for (int i = 0, n = 1 + d.below(2); i < n; ++i)
            placer.tryPlace(C { {}, { 0.028, 0.034 }, CompKind::transistor, 3, numbered("Q", i + 1), false }, 25);

        // The header's starting spot lies past the top bound, so it too ends
        // up at a drawn position.
        int pins = d.pick(headerPins);
        placer.tryPlace(C { { 0.2, 0.86 }, { pins * 0.012 + 0.02, 0.026 }, CompKind::header, pins, "J1", true }, 20);
    }

} // namespace

// The names are indexed by the enum's value, so they must stay in the order of CompKind.
std::string_view toString(CompKind k)
{
    static constexpr std::string_view names[compKindCount] { "icDIP", "icSOIC", "icQFP", "resistor", "capCeramic",
        "capElectrolytic", "diode", "led", "inductor", "crystal", "transistor", "header" };
    return names[static_cast<int>(k)];
}

// Searches the names toString gives, so the two conversions cannot drift apart. The match is
// exact, case included.
std::optional<CompKind> compKindFromString(std::string_view s)
{
    for (auto k : allCompKinds)
        if (toString(k) == s)
            return k;
    return std::nullopt;
}

bool isFaultable(CompKind k)
{
    return k == CompKind::icDIP || k == CompKind::icSOIC || k == CompKind::icQFP || k == CompKind::crystal
        || k == CompKind::transistor;
}

gfx::Point CircuitBoard::centre(const Component& c)
{
    return { c.origin.x + c.size.width / 2, c.origin.y + c.size.height / 2 };
}

// The larger centre offset picks the side. From a centre at (0.3, 0.5) towards (0.7, 0.6), dx =
// 0.4 beats dy = 0.1 and the right edge is used. A tie goes to the top or bottom edge.
gfx::Point CircuitBoard::anchor(const Component& c, gfx::Point towards)
{
    gfx::Point m = centre(c);
    double dx = towards.x - m.x, dy = towards.y - m.y;
    if (std::abs(dx) > std::abs(dy))
        return { dx > 0 ? c.origin.x + c.size.width : c.origin.x, m.y };
    return { m.x, dy > 0 ? c.origin.y + c.size.height : c.origin.y };
}

void CircuitBoard::manhattan(gfx::Point a, gfx::Point b, bool preferHorizFirst, std::vector<gfx::Point>& out)
{
    out.clear();
    out.push_back(a);
    // Ends closer than 0.01 on either axis are joined directly, slightly slanted, instead of
    // through a tiny leg. From (0.2, 0.3) to (0.6, 0.7), horizontal first puts the corner at (0.6,
    // 0.3), otherwise it is at (0.2, 0.7).
    if (!(std::abs(a.x - b.x) < 0.01 || std::abs(a.y - b.y) < 0.01))
        out.push_back(preferHorizFirst ? gfx::Point { b.x, a.y } : gfx::Point { a.x, b.y });
    out.push_back(b);
}

void CircuitBoard::faultableIndices(std::vector<int>& out) const
{
    for (std::size_t i = 0; i < components.size(); ++i)
        if (isFaultable(components[i].kind))
            out.push_back(static_cast<int>(i));
}

std::vector<int> CircuitBoard::faultableIndices() const
{
    std::vector<int> out;
    faultableIndices(out);
    return out;
}

void CircuitBoard::generate(std::uint64_t seed)
{
    Draws d { SeededGenerator(seed) };
    traces.clear();
    components.clear();
    vias.clear();
    pulses.clear();
    faultIndex = 0;

    // The four edge rails are traces 0 to 3 and exist even on a board without parts. The stubs
    // added later end on the first two, at y = 0.08 and 0.92.
    traces.push_back({ { { 0.04, 0.08 }, { 0.96, 0.08 } }, 2.4, true });
    traces.push_back({ { { 0.04, 0.92 }, { 0.96, 0.92 } }, 2.4, true });
    traces.push_back({ { { 0.06, 0.08 }, { 0.06, 0.92 } }, 2.0, true });
    traces.push_back({ { { 0.94, 0.08 }, { 0.94, 0.92 } }, 2.0, true });

    Placer placer { d, components };
    placeComponents(d, placer);

    // m_connected is borrowed for the faultable list here; the spanning tree refills it below.
    // With no faultable part nothing is drawn and faultIndex stays 0.
    m_connected.clear();
    faultableIndices(m_connected);
    if (!m_connected.empty())
        faultIndex = m_connected[static_cast<std::size_t>(d.below(static_cast<int>(m_connected.size())))];

    const int count = static_cast<int>(components.size());
    if (count == 0)
        return;

    // Appends one trace between the facing edges of two parts. The coin is drawn even when the
    // ends line up and it has no effect, but a via size is drawn just for a trace with a corner.
    // The references hold because no component is added from here on.
    auto link = [&](int a, int b, double widthLo, double widthHi, bool viaAtCorner) {
        const Component& ca = components[static_cast<std::size_t>(a)];
        const Component& cb = components[static_cast<std::size_t>(b)];
        gfx::Point from = anchor(ca, centre(cb));
        gfx::Point to = anchor(cb, centre(ca));
        Trace t;
        manhattan(from, to, d.coin(), t.points);
        t.width = d.uniform(widthLo, widthHi);
        if (viaAtCorner && t.points.size() == 3)
            vias.push_back({ t.points[1], d.uniform(2.0, 3.2) });
        traces.push_back(std::move(t));
    };

    // A minimum spanning tree grown from component 0, so every part is wired.
    m_connected.assign(1, 0);
    m_unconnected.clear();
    for (int i = 1; i < count; ++i)
        m_unconnected.push_back(i);
    // Each round joins the closest pair with one end inside the tree and one outside, count - 1
    // traces in all. The strict comparison lets the first pair found win a tie, so the order of
    // both lists matters.
    while (!m_unconnected.empty()) {
        int bestA = 0;
        std::size_t bestB = 0;
        double best = std::numeric_limits<double>::infinity();
        for (int a : m_connected) {
            for (std::size_t j = 0; j < m_unconnected.size(); ++j) {
                double dist = distance(
                    components[static_cast<std::size_t>(a)], components[static_cast<std::size_t>(m_unconnected[j])]);
                if (dist < best) {
                    best = dist;
                    bestA = a;
                    bestB = j;
                }
            }
        }
        // bestB is a position in the list, not a component index, so the component is read before
        // the erase shifts the list.
        int b = m_unconnected[bestB];
        link(bestA, b, 0.9, 1.5, true);
        m_unconnected.erase(m_unconnected.begin() + static_cast<std::ptrdiff_t>(bestB));
        m_connected.push_back(b);
    }

    // A few extra links make loops, as real boards have; near neighbours
    // closer than 0.05 are skipped so the extra trace is visible.
    if (count >= 2) {
        for (int r = 0, n = std::min(count / 2, 8); r < n; ++r) {
            int i = d.below(count);
            // The fallback when no other part lies beyond 0.05; with two or more parts it cannot
            // be `i` itself.
            int j = (i + 1) % count;
            double best = std::numeric_limits<double>::max();
            for (int k = 0; k < count; ++k) {
                if (k == i)
                    continue;
                double dist
                    = distance(components[static_cast<std::size_t>(i)], components[static_cast<std::size_t>(k)]);
                if (dist < best && dist > 0.05) {
                    j = k;
                    best = dist;
                }
            }
            link(i, j, 0.7, 1.3, false);
        }
    }

    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        if (!isChipOrHeader(c.kind))
            continue;
        gfx::Point m = centre(c);
        // The stub runs to the rail on the part's own half, from the body edge that faces it: a
        // centre at y = 0.3 gives the rail at 0.08 and a start on the lower edge. Bodies stay
        // between 0.11 and 0.88, so neither rail crosses one.
        double railY = m.y < 0.5 ? 0.08 : 0.92;
        gfx::Point start { m.x, railY < m.y ? c.origin.y : c.origin.y + c.size.height };
        traces.push_back({ { start, { m.x, railY } }, 1.4, true });
        vias.push_back({ { m.x, railY }, 2.4 });
    }

    // Pulses come last because their indices are drawn over the complete trace list, stubs
    // included.
    const int traceCount = std::max(static_cast<int>(traces.size()), 1);
    for (std::size_t p = 0; p < pulseCount; ++p) {
        int index = d.below(traceCount);
        double t = d.uniform(0, 1);
        double speed = d.uniform(0.15, 0.4);
        pulses.push_back({ index, t, speed, false });
    }
}

} // namespace glimmer
