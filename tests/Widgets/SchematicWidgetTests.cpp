/*
 * Checks a panel of ten nodes joined by links, with a dot travelling along each link. The first
 * update builds nodes and links, and later updates keep them while advancing the pulse that places
 * the dots. The main drawing test updates once, draws on a recording canvas and works out the
 * expected points from the widget's own nodes() and links(), so it holds for whatever layout the
 * generator gives. Story effects pass through context() on their way to update and draw.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/SchematicWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace glimmer;
using gfx::RecordingCanvas;

namespace {

struct SchematicTest : ::testing::Test {
    RandomSource random { 11 };
    testing_support::WidgetContexts contexts { ThemeKind::lcars, "INTRUSION ACTIVE ON THE OUTER RING" };
    // Refers into contexts, which must stay declared above it because members are initialised in
    // declaration order.
    const ThemePalette& theme = contexts.theme;
    ScenarioEffects ambient;

    // An uninvolved story still runs its beat, but names the gauge in place of the schematic.
    const ScenarioEffects& story(ScenarioBeat beat, bool involved = true)
    {
        return contexts.story(ScenarioCategory::security, beat,
            involved ? WidgetKindSet { WidgetKind::schematic } : WidgetKindSet { WidgetKind::gauge });
    }
    // Urgency follows from the effects: any beat, even clear, gives critical, and no beat gives
    // nominal.
    RenderContext context(const ScenarioEffects& e, bool showTitle = true) const
    {
        return contexts.context(
            e, { .urgency = e.beat ? UrgencyLevel::critical : UrgencyLevel::nominal, .showTitle = showTitle });
    }
    // The centres of the circles in one filled path, in order.
    static std::vector<gfx::Point> centres(const RecordingCanvas::Op& fill)
    {
        std::vector<gfx::Point> out;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool open = false;
        // Emits the subpath gathered so far. The open flag keeps the first move from emitting a
        // centre before there is a circle.
        auto flush = [&] {
            if (open)
                out.push_back({ (x0 + x1) / 2, (y0 + y1) / 2 });
        };
        for (const auto& e : fill.elements) {
            // A close adds no new point to the outline, so it must not widen the box.
            if (e.op == gfx::Path::Op::close)
                continue;
            if (e.op == gfx::Path::Op::move) {
                flush();
                x0 = x1 = e.p.x;
                y0 = y1 = e.p.y;
                open = true;
            }
            x0 = std::min(x0, e.p.x);
            x1 = std::max(x1, e.p.x);
            y0 = std::min(y0, e.p.y);
            y1 = std::max(y1, e.p.y);
        }
        // No further move follows the last circle, so it has to be emitted here.
        flush();
        return out;
    }
};

} // namespace

TEST_F(SchematicTest, BeforeTheFirstUpdateOnlyTheTitleShows)
{
    SchematicWidget w(random);
    RecordingCanvas canvas;
    w.draw(canvas, { 0, 0, 300, 200 }, context(ambient));
    EXPECT_EQ(canvas.texts(), std::vector<std::string> { "SYSTEM MONITOR" });
    EXPECT_TRUE(canvas.opsOf(RecordingCanvas::Kind::fill).empty());
    EXPECT_TRUE(canvas.opsOf(RecordingCanvas::Kind::stroke).empty());
}

// Fifty seeds give 500 links, enough to demand that each allowed step turns up at least once.
TEST_F(SchematicTest, TheFirstUpdateBuildsTenNodesEachStartingOneLinkForward)
{
    std::set<int> steps;
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        RandomSource r(seed);
        SchematicWidget w(r);
        w.update(0.1, context(ambient));
        ASSERT_EQ(w.nodes().size(), 10u);
        ASSERT_EQ(w.links().size(), 10u);
        for (const auto& n : w.nodes()) {
            EXPECT_GE(n.x, 0.15);
            EXPECT_LE(n.x, 0.85);
            EXPECT_GE(n.y, 0.2);
            EXPECT_LE(n.y, 0.8);
        }
        for (int i = 0; i < 10; ++i) {
            auto [from, to] = w.links()[static_cast<std::size_t>(i)];
            EXPECT_EQ(from, i);
            // Adding 10 keeps the remainder positive when a link wraps past the last node: from 9
            // to 1 is (1 - 9 + 10) % 10 = 2.
            int step = (to - i + 10) % 10;
            EXPECT_GE(step, 1);
            EXPECT_LE(step, 3);
            steps.insert(step);
        }
        // Copies, so the comparison after the second update is with the old values. Even an
        // involved peak must not rebuild the layout.
        auto nodes = w.nodes();
        auto links = w.links();
        w.update(0.1, context(story(ScenarioBeat::peak)));
        EXPECT_EQ(w.nodes(), nodes);
        EXPECT_EQ(w.links(), links);
    }
    EXPECT_EQ(steps, (std::set<int> { 1, 2, 3 }));
}

TEST_F(SchematicTest, DotsHurryWhenInvolvedAndMoreAtThePeak)
{
    struct Row {
        const char* name;
        ScenarioEffects effects;
        double rate; // loops per second
    };
    const Row rows[] = {
        { "ambient", ambient, 0.7 },
        { "uninvolved peak", story(ScenarioBeat::peak, false), 0.7 },
        { "involved rising", story(ScenarioBeat::rising), 1.1 },
        { "involved clear", story(ScenarioBeat::clear), 1.1 },
        { "involved peak", story(ScenarioBeat::peak), 1.6 },
    };
    for (const auto& row : rows) {
        SchematicWidget w(random);
        for (int f = 0; f < 30; ++f)
            w.update(0.05, context(row.effects));
        // Thirty steps of 0.05 make 1.5 seconds, so ambient reaches 1.05 and an involved peak 2.4.
        // The pulse keeps counting past 1; the fraction is taken when the dots are placed.
        EXPECT_NEAR(w.pulse(), 1.5 * row.rate, 1e-9) << row.name;
    }
}

TEST_F(SchematicTest, LinksBowUpwardAndDotsRunStraightBetweenTheirNodes)
{
    for (bool showTitle : { true, false }) {
        SchematicWidget w(random);
        w.update(0.9, context(ambient)); // pulse 0.63
        RecordingCanvas canvas;
        gfx::Rect panel { 40, 30, 420, 236 };
        w.draw(canvas, panel, context(ambient, showTitle));
        // With the title the plot is (50, 48, 400, 200), without it (50, 38, 400, 220). Node
        // fractions scale to this rectangle, so x 0.15 falls at 110.
        gfx::Rect plot = panel.inset(10, showTitle ? 18 : 8);
        ASSERT_EQ(SchematicWidget::plotRect(panel, showTitle), plot);
        auto at = [&](int i) {
            const auto& n = w.nodes()[static_cast<std::size_t>(i)];
            return gfx::Point { plot.minX() + n.x * plot.width, plot.minY() + n.y * plot.height };
        };

        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].color, theme.secondary.withAlpha(0.55));
        // All links share one path, with a move and a curve for each, so link i owns elements 2i
        // and 2i + 1.
        const auto& e = strokes[0].elements;
        ASSERT_EQ(e.size(), 20u);
        for (int i = 0; i < 10; ++i) {
            auto [a, b] = w.links()[static_cast<std::size_t>(i)];
            gfx::Point pa = at(a), pb = at(b);
            // The midpoint raised by 8, since y grows upward. Links between (110, 88) and (190,
            // 128) bow towards (150, 116).
            gfx::Point bow { (pa.x + pb.x) / 2, (pa.y + pb.y) / 2 + 8 };
            const auto& move = e[static_cast<std::size_t>(2 * i)];
            const auto& curve = e[static_cast<std::size_t>(2 * i + 1)];
            EXPECT_EQ(move.op, gfx::Path::Op::move);
            EXPECT_NEAR(move.p.x, pa.x, 1e-9);
            EXPECT_NEAR(move.p.y, pa.y, 1e-9);
            EXPECT_EQ(curve.op, gfx::Path::Op::curve);
            EXPECT_NEAR(curve.p.x, pb.x, 1e-9);
            EXPECT_NEAR(curve.c1.y, bow.y, 1e-9);
            EXPECT_NEAR(curve.c2.x, bow.x, 1e-9);
        }

        auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
        // Dots are filled first and nodes second, each set as one path, so nodes cover the dots
        // that reach them.
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].color, theme.primary.withAlpha(1));
        EXPECT_EQ(fills[1].color, theme.accent.withAlpha(1));
        auto dots = centres(fills[0]);
        auto nodes = centres(fills[1]);
        ASSERT_EQ(dots.size(), 10u);
        ASSERT_EQ(nodes.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            auto [a, b] = w.links()[static_cast<std::size_t>(i)];
            double phase = 0.63 + 0.17 * i; // neighbours never share a position
            // Only the fraction counts: link 3 has phase 0.63 + 0.51 = 1.14, so its dot is 0.14 of
            // the way along the straight line, not the bowed one.
            double t = phase - std::floor(phase);
            gfx::Point pa = at(a), pb = at(b);
            EXPECT_NEAR(dots[static_cast<std::size_t>(i)].x, pa.x + t * (pb.x - pa.x), 1e-6) << i;
            EXPECT_NEAR(dots[static_cast<std::size_t>(i)].y, pa.y + t * (pb.y - pa.y), 1e-6) << i;
            EXPECT_NEAR(nodes[static_cast<std::size_t>(i)].x, at(i).x, 1e-6);
            EXPECT_NEAR(nodes[static_cast<std::size_t>(i)].y, at(i).y, 1e-6);
        }
    }
}

TEST_F(SchematicTest, TheTitleBandNeverReachesPastTheRightEdge)
{
    struct Row {
        double panelWidth, bandWidth;
    };
    // The band is 180 wide unless the panel less 8 points on each side is narrower. 196 is the
    // last width that gives the full 180, and 120 leaves 104.
    for (auto row : { Row { 400, 180 }, Row { 196, 180 }, Row { 120, 104 } }) {
        SchematicWidget w(random);
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, row.panelWidth, 150 }, context(story(ScenarioBeat::peak)));
        auto titles = canvas.opsOf(RecordingCanvas::Kind::textInRect);
        ASSERT_EQ(titles.size(), 1u);
        // The text is handed over whole even for the narrow band; only the rectangle shrinks.
        EXPECT_EQ(titles[0].text, "MONITOR — INTRUSION ACTIVE ON THE OUTER RING");
        EXPECT_EQ(titles[0].rect.width, row.bandWidth);
        EXPECT_EQ(titles[0].rect.x, 8);
    }
}
