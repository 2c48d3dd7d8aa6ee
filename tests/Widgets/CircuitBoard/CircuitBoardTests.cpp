/*
 * Builds circuit board layouts from seeds and tests the rules the result must keep. The layout
 * rules are swept over seeds 1 to 3000, since a layout is random and a rare seed could break one.
 * generate() lays traces down in a fixed order, with the power rails first, then the links between
 * parts and last the stubs to the rails, and the count checks find their way by that order. The
 * static helpers anchor() and manhattan() are tested alone with hand-made input.
 */
#include "Widgets/CircuitBoard/CircuitBoard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace glimmer;
using Component = CircuitBoard::Component;

namespace {

// Compares exactly, doubles included, because the same seed must repeat the same arithmetic. The
// four-iterator std::equal also fails on different lengths. A new field of the board has to be
// added here, or a difference in it goes unnoticed.
bool sameBoard(const CircuitBoard& a, const CircuitBoard& b)
{
    auto sameTrace = [](const CircuitBoard::Trace& x, const CircuitBoard::Trace& y) {
        return x.points == y.points && x.width == y.width && x.powerRail == y.powerRail;
    };
    auto sameComponent = [](const Component& x, const Component& y) {
        return x.origin == y.origin && x.size == y.size && x.kind == y.kind && x.pins == y.pins && x.label == y.label
            && x.horizontal == y.horizontal && x.fault == y.fault;
    };
    auto sameVia
        = [](const CircuitBoard::Via& x, const CircuitBoard::Via& y) { return x.pos == y.pos && x.size == y.size; };
    auto samePulse = [](const CircuitBoard::Pulse& x, const CircuitBoard::Pulse& y) {
        return x.traceIndex == y.traceIndex && x.t == y.t && x.speed == y.speed && x.hot == y.hot;
    };
    return std::equal(a.traces.begin(), a.traces.end(), b.traces.begin(), b.traces.end(), sameTrace)
        && std::equal(a.components.begin(), a.components.end(), b.components.begin(), b.components.end(), sameComponent)
        && std::equal(a.vias.begin(), a.vias.end(), b.vias.begin(), b.vias.end(), sameVia)
        && std::equal(a.pulses.begin(), a.pulses.end(), b.pulses.begin(), b.pulses.end(), samePulse)
        && a.faultIndex == b.faultIndex;
}

CircuitBoard board(std::uint64_t seed)
{
    CircuitBoard b;
    b.generate(seed);
    return b;
}

// Names the kinds that get a stub to a power rail. The expected trace and via counts rest on it,
// so it has to change together with the generator.
bool hasStub(CompKind k)
{
    return k == CompKind::icDIP || k == CompKind::icSOIC || k == CompKind::icQFP || k == CompKind::header;
}

constexpr int seedCount = 3000;

} // namespace

TEST(CircuitBoardGeneration, SameSeedSameBoardAndZeroStandsForDeadbeef)
{
    for (std::uint64_t seed : { 1ull, 2ull, 99ull, 0xFFFFFFFFFFFFFFFFull })
        EXPECT_TRUE(sameBoard(board(seed), board(seed))) << seed;
    EXPECT_TRUE(sameBoard(board(0), board(0xDEADBEEF)));
    EXPECT_FALSE(sameBoard(board(1), board(2)));

    // A board drawn over an old one keeps nothing of it.
    CircuitBoard reused = board(5);
    // The flag is set by hand because a generated board has no faults; a part left over from the
    // old board would then show up in the comparison.
    reused.components[0].fault = true;
    reused.generate(6);
    EXPECT_TRUE(sameBoard(reused, board(6)));
}

TEST(CircuitBoardGeneration, RailsComeFirstAndPulsesStartCold)
{
    const CircuitBoard::Trace rails[] = {
        { { { 0.04, 0.08 }, { 0.96, 0.08 } }, 2.4, true },
        { { { 0.04, 0.92 }, { 0.96, 0.92 } }, 2.4, true },
        { { { 0.06, 0.08 }, { 0.06, 0.92 } }, 2.0, true },
        { { { 0.94, 0.08 }, { 0.94, 0.92 } }, 2.0, true },
    };
    for (std::uint64_t seed = 1; seed <= seedCount; ++seed) {
        CircuitBoard b = board(seed);
        ASSERT_GE(b.traces.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(b.traces[i].points, rails[i].points) << seed;
            ASSERT_EQ(b.traces[i].width, rails[i].width);
            ASSERT_TRUE(b.traces[i].powerRail);
        }
        ASSERT_EQ(b.pulses.size(), CircuitBoard::pulseCount);
        for (const auto& p : b.pulses) {
            ASSERT_FALSE(p.hot);
            ASSERT_GE(p.traceIndex, 0);
            ASSERT_LT(p.traceIndex, static_cast<int>(b.traces.size()));
            ASSERT_GE(p.t, 0);
            ASSERT_LE(p.t, 1);
            ASSERT_GE(p.speed, 0.15);
            ASSERT_LE(p.speed, 0.4);
        }
        for (const auto& c : b.components)
            ASSERT_FALSE(c.fault);
    }
}

TEST(CircuitBoardGeneration, ComponentsStayInBoundsAndKeepTheirGap)
{
    std::set<std::size_t> counts;
    for (std::uint64_t seed = 1; seed <= seedCount; ++seed) {
        CircuitBoard b = board(seed);
        counts.insert(b.components.size());
        ASSERT_LE(b.components.size(), 30u);
        for (std::size_t i = 0; i < b.components.size(); ++i) {
            const Component& c = b.components[i];
            ASSERT_GE(c.origin.x, CircuitBoard::minX) << seed;
            ASSERT_GE(c.origin.y, CircuitBoard::minY) << seed;
            ASSERT_LE(c.origin.x + c.size.width, CircuitBoard::maxX) << seed;
            ASSERT_LE(c.origin.y + c.size.height, CircuitBoard::maxY) << seed;
            for (std::size_t j = i + 1; j < b.components.size(); ++j) {
                const Component& d = b.components[j];
                // Bodies 0.036 apart at least on one axis (a little slack for rounding).
                double gapX
                    = std::max(d.origin.x - (c.origin.x + c.size.width), c.origin.x - (d.origin.x + d.size.width));
                double gapY
                    = std::max(d.origin.y - (c.origin.y + c.size.height), c.origin.y - (d.origin.y + d.size.height));
                // Each gap is signed and goes negative where the bodies overlap on that axis, so
                // the larger one decides. Bodies spanning x 0.10 to 0.20 and 0.25 to 0.35 have a
                // gap of max(0.05, -0.25) = 0.05 and pass even at equal y.
                ASSERT_GE(std::max(gapX, gapY), 2 * CircuitBoard::clearance - 1e-12) << seed << " " << i << "," << j;
            }
        }
    }
    // Crowded boards drop members, roomy ones keep most.
    EXPECT_GT(counts.size(), 3u);
}

// The expected traces are 4 rails, the n - 1 links a tree over n parts needs, n / 2 extra links
// but at most 8, and one stub for each part whose kind has one. With n = 17 and 6 stubs that is 4
// + 16 + 8 + 6 = 34.
TEST(CircuitBoardGeneration, LinkStubAndViaCountsFollowTheComponents)
{
    for (std::uint64_t seed = 1; seed <= seedCount; ++seed) {
        CircuitBoard b = board(seed);
        const int n = static_cast<int>(b.components.size());
        ASSERT_GT(n, 0);
        int stubs = static_cast<int>(std::count_if(
            b.components.begin(), b.components.end(), [](const Component& c) { return hasStub(c.kind); }));
        int extras = n >= 2 ? std::min(n / 2, 8) : 0;
        ASSERT_EQ(static_cast<int>(b.traces.size()), 4 + (n - 1) + extras + stubs) << seed;

        int corners = 0;
        for (int i = 4; i < 4 + n - 1 + extras; ++i) {
            const auto& t = b.traces[static_cast<std::size_t>(i)];
            ASSERT_FALSE(t.powerRail);
            ASSERT_TRUE(t.points.size() == 2 || t.points.size() == 3);
            // The spanning links come right after the rails and the extras follow. The two groups
            // differ in their width range, and only a corner of a spanning link gets a via.
            bool spanning = i < 4 + n - 1;
            ASSERT_GE(t.width, spanning ? 0.9 : 0.7);
            ASSERT_LE(t.width, spanning ? 1.5 : 1.3);
            if (spanning && t.points.size() == 3)
                ++corners;
            // Every leg runs along an axis.
            for (std::size_t k = 0; k + 1 < t.points.size(); ++k) {
                const auto a = t.points[k], c = t.points[k + 1];
                // A two-point route is exempt because ends that almost line up are joined
                // directly, which can leave a slight slope, as from y 0.3 to 0.305.
                if (t.points.size() == 3) {
                    ASSERT_TRUE(a.x == c.x || a.y == c.y);
                }
            }
        }
        ASSERT_EQ(static_cast<int>(b.vias.size()), corners + stubs) << seed;
        for (std::size_t v = 0; v < static_cast<std::size_t>(corners); ++v) {
            ASSERT_GE(b.vias[v].size, 2.0);
            ASSERT_LE(b.vias[v].size, 3.2);
        }
        // Stubs run straight from a body edge to the nearer rail, with a via where they land.
        std::size_t stub = b.traces.size() - static_cast<std::size_t>(stubs);
        std::size_t via = b.vias.size() - static_cast<std::size_t>(stubs);
        // Both cursors start at the first stub entry, counted from the back, and move on only for
        // kinds with a stub. This relies on stubs and their vias being laid down in component
        // order.
        for (const auto& c : b.components) {
            if (!hasStub(c.kind))
                continue;
            const auto& t = b.traces[stub++];
            gfx::Point m = CircuitBoard::centre(c);
            // A centre at exactly 0.5 goes to the rail at 0.92. For a centre at y 0.3 the rail is
            // 0.08, so the stub leaves from the lower edge at origin.y; towards the other rail it
            // leaves from origin.y + height.
            double railY = m.y < 0.5 ? 0.08 : 0.92;
            ASSERT_TRUE(t.powerRail);
            ASSERT_EQ(t.width, 1.4);
            ASSERT_EQ(t.points.size(), 2u);
            EXPECT_EQ(t.points[0], (gfx::Point { m.x, railY < m.y ? c.origin.y : c.origin.y + c.size.height }));
            EXPECT_EQ(t.points[1], (gfx::Point { m.x, railY }));
            EXPECT_EQ(b.vias[via].pos, t.points[1]);
            EXPECT_EQ(b.vias[via++].size, 2.4);
        }
    }
}

TEST(CircuitBoardGeneration, KindsPinsAndLabelsComeFromTheirLists)
{
    struct Rule {
        std::set<int> pins;
        std::set<std::string> labels; // empty: a numbered label
        std::string prefix;
    };
    const std::map<CompKind, Rule> rules {
        { CompKind::icQFP, { { 32, 44, 48, 64 }, { "MCU", "FPGA", "ASIC", "SOC", "DSP" }, "" } },
        { CompKind::icDIP, { { 8, 14, 16, 20, 24 }, { "7400", "ATMEGA", "EEPROM", "UART", "OPAMP" }, "" } },
        { CompKind::icSOIC, { { 6, 8, 10, 14, 16 }, { "FLASH", "REG", "MUX", "TEMP", "DAC" }, "" } },
        { CompKind::resistor, { { 2 }, {}, "R" } },
        { CompKind::capCeramic, { { 2 }, {}, "C" } },
        { CompKind::capElectrolytic, { { 2 }, {}, "C" } },
        { CompKind::led, { { 2 }, {}, "D" } },
        { CompKind::diode, { { 2 }, {}, "CR" } },
        { CompKind::inductor, { { 2 }, {}, "L" } },
        { CompKind::crystal, { { 4 }, {}, "Y" } },
        { CompKind::transistor, { { 3 }, {}, "Q" } },
        { CompKind::header, { { 4, 6, 8 }, { "J1" }, "" } },
    };
    std::set<std::string> ceramicSeen, electrolyticSeen;
    for (std::uint64_t seed = 1; seed <= seedCount; ++seed) {
        CircuitBoard b = board(seed);
        std::set<std::string> labels;
        for (const auto& c : b.components) {
            // at() throws for a kind missing from the table, so a new kind fails here until it
            // gets a rule.
            const Rule& rule = rules.at(c.kind);
            ASSERT_TRUE(rule.pins.count(c.pins)) << toString(c.kind) << " " << c.pins;
            if (rule.prefix.empty()) {
                ASSERT_TRUE(rule.labels.count(c.label)) << c.label;
            } else {
                // rfind with position 0 is a starts-with test. Ceramic and electrolytic capacitors
                // share the prefix C and are kept apart by their ranges, 1 to 7 against 10 to 14,
                // which keeps their labels from colliding.
                ASSERT_EQ(c.label.rfind(rule.prefix, 0), 0u) << c.label;
                int number = std::stoi(c.label.substr(rule.prefix.size()));
                if (c.kind == CompKind::capElectrolytic) {
                    ASSERT_TRUE(number >= 10 && number <= 14) << c.label;
                    electrolyticSeen.insert(c.label);
                } else {
                    ASSERT_TRUE(number >= 1 && number <= 7) << c.label;
                    if (c.kind == CompKind::capCeramic)
                        ceramicSeen.insert(c.label);
                }
                // Reference designators are unique on a board.
                ASSERT_TRUE(labels.insert(c.label).second) << seed << " " << c.label;
            }
            // Orientation follows the kind's rule.
            if (c.kind == CompKind::icQFP || c.kind == CompKind::capCeramic || c.kind == CompKind::inductor
                || c.kind == CompKind::crystal || c.kind == CompKind::header) {
                ASSERT_TRUE(c.horizontal);
            }
            if (c.kind == CompKind::capElectrolytic || c.kind == CompKind::transistor) {
                ASSERT_FALSE(c.horizontal);
            }
            // For these kinds the flag must agree with the longer side, and a square body counts
            // as not horizontal. The orientation of led and diode is left open.
            if (c.kind == CompKind::icDIP || c.kind == CompKind::icSOIC || c.kind == CompKind::resistor) {
                ASSERT_EQ(c.horizontal, c.size.width > c.size.height) << c.label;
            }
        }
        auto faultable = b.faultableIndices();
        // A board without faultable parts keeps index 0, so faultIndex alone does not tell whether
        // such a part exists.
        if (faultable.empty()) {
            ASSERT_EQ(b.faultIndex, 0);
        } else {
            ASSERT_TRUE(std::count(faultable.begin(), faultable.end(), b.faultIndex)) << seed;
        }
    }
    // The range checks would also pass if numbering began later; seeing C1 and C10 pins where the
    // two series start.
    EXPECT_TRUE(ceramicSeen.count("C1"));
    EXPECT_TRUE(electrolyticSeen.count("C10"));
}

// The anchor is the middle of the edge chosen by the larger distance from the centre. Here the
// centre is (0.25, 0.42); towards (0.9, 0.45) dx is 0.65 and dy 0.03, so the anchor lies on the
// right edge at (0.3, 0.42).
TEST(CircuitBoardGeneration, AnchorsFaceTheOtherPart)
{
    const Component c { { 0.2, 0.4 }, { 0.1, 0.04 }, CompKind::resistor, 2, "R1", true };
    struct Case {
        gfx::Point towards;
        gfx::Point anchor;
    } cases[] = {
        { { 0.9, 0.45 }, { 0.3, 0.42 } }, // right edge
        { { 0.0, 0.40 }, { 0.2, 0.42 } }, // left edge
        { { 0.26, 0.9 }, { 0.25, 0.44 } }, // top edge
        { { 0.24, 0.0 }, { 0.25, 0.4 } }, // bottom edge
        { { 0.35, 0.52 }, { 0.25, 0.44 } }, // |dx| = |dy|: the vertical edge wins
    };
    for (const auto& k : cases) {
        gfx::Point a = CircuitBoard::anchor(c, k.towards);
        EXPECT_NEAR(a.x, k.anchor.x, 1e-12);
        EXPECT_NEAR(a.y, k.anchor.y, 1e-12);
    }
}

// Offsets of 0.005 and 0.009 on one axis count as lined up and give two points, while 0.05 on both
// axes gives a bend. Going horizontal first puts the corner at (b.x, a.y), going vertical first at
// (a.x, b.y).
TEST(CircuitBoardGeneration, ManhattanRoutesStraightWhenTheEndsLineUp)
{
    struct Case {
        gfx::Point a, b;
        bool horizFirst;
        std::vector<gfx::Point> route;
    } cases[] = {
        { { 0.2, 0.3 }, { 0.6, 0.305 }, true, { { 0.2, 0.3 }, { 0.6, 0.305 } } },
        { { 0.2, 0.3 }, { 0.209, 0.8 }, false, { { 0.2, 0.3 }, { 0.209, 0.8 } } },
        { { 0.2, 0.3 }, { 0.6, 0.8 }, true, { { 0.2, 0.3 }, { 0.6, 0.3 }, { 0.6, 0.8 } } },
        { { 0.2, 0.3 }, { 0.6, 0.8 }, false, { { 0.2, 0.3 }, { 0.2, 0.8 }, { 0.6, 0.8 } } },
        { { 0.2, 0.3 }, { 0.25, 0.35 }, true, { { 0.2, 0.3 }, { 0.25, 0.3 }, { 0.25, 0.35 } } },
    };
    // One vector serves the whole loop, so a route appended to the previous one instead of
    // replacing it would fail.
    std::vector<gfx::Point> out;
    for (const auto& k : cases) {
        CircuitBoard::manhattan(k.a, k.b, k.horizFirst, out);
        EXPECT_EQ(out, k.route);
    }
}

TEST(CircuitBoardGeneration, KindNamesRoundTrip)
{
    for (auto k : allCompKinds)
        EXPECT_EQ(compKindFromString(toString(k)), k);
    EXPECT_EQ(toString(CompKind::capElectrolytic), "capElectrolytic");
    EXPECT_EQ(static_cast<int>(CompKind::header), 11);
    EXPECT_FALSE(compKindFromString("IcQFP"));
}
