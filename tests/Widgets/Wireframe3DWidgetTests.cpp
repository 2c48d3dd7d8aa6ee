/*
 * Tests a rotating wireframe widget at three levels. The static mesh tables are compared with
 * vertices and edges written out or recomputed here, and the projection with points worked out by
 * hand. The widget itself is then stepped with update to watch its motion, or put in a fixed pose
 * and drawn onto a recording canvas whose operations are inspected. The widget tests share a
 * fixture that supplies a seeded random source, an ambient context and a story context.
 */
#include "Common/RandomSource.hpp"
#include "Support/RecordingCanvas.hpp"
#include "Support/WidgetContexts.hpp"
#include "Widgets/Wireframe3DWidget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

using namespace glimmer;
using gfx::RecordingCanvas;
using Vec3 = Wireframe3DWidget::Vec3;
using Edge = Wireframe3DWidget::Edge;

namespace {

constexpr float halfPi = std::numbers::pi_v<float> / 2;

// Members initialise in declaration order, and theme and peak are both taken from contexts, so
// contexts has to stay above them.
struct WireframeTest : ::testing::Test {
    RandomSource random { 5 };
    testing_support::WidgetContexts contexts { ThemeKind::lcars, "LOAD SHED" };
    const ThemePalette& theme = contexts.theme;
    // The story names gauge, bars and terminal but not this widget's kind, which is what lets a
    // later test expect ordinary colours under a critical story.
    const ScenarioEffects& peak = contexts.story(
        ScenarioCategory::power, ScenarioBeat::peak, { WidgetKind::gauge, WidgetKind::bars, WidgetKind::terminal });
    RenderContext context(bool story, bool showTitle = true) const
    {
        if (!story)
            return contexts.ambient({ .showTitle = showTitle, .showPanelChrome = true });
        return contexts.context(peak,
            { .urgency = UrgencyLevel::critical, .showTitle = showTitle, .focused = true, .showPanelChrome = true });
    }
};

// Flattens a recorded path to its points in drawing order. Close elements are skipped because
// closing a path brings no new point.
std::vector<gfx::Point> points(const RecordingCanvas::Op& op)
{
    std::vector<gfx::Point> out;
    for (const auto& e : op.elements)
        if (e.op != gfx::Path::Op::close)
            out.push_back(e.p);
    return out;
}

} // namespace

TEST(WireframeMeshes, ListedSolidsHaveTheirVerticesAndEdges)
{
    struct Row {
        int mode;
        std::vector<Vec3> vertices;
        std::vector<Edge> edges;
    };
    // Vector equality includes order, so renumbering vertices or swapping the ends of an edge
    // fails here even if the solid looks the same.
    const Row rows[] = {
        { 0,
            { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 },
                { -1, 1, 1 } },
            { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 },
                { 2, 6 }, { 3, 7 } } },
        { 1, { { 0, 1.1f, 0 }, { -1, -0.8f, -1 }, { 1, -0.8f, -1 }, { 1, -0.8f, 1 }, { -1, -0.8f, 1 } },
            { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 1 } } },
        { 2, { { 0, 1.2f, 0 }, { 0, -1.2f, 0 }, { 1.1f, 0, 0 }, { -1.1f, 0, 0 }, { 0, 0, 1.1f }, { 0, 0, -1.1f } },
            { { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 2, 4 }, { 4, 3 },
                { 3, 5 }, { 5, 2 } } },
    };
    for (const auto& row : rows) {
        const auto& m = Wireframe3DWidget::mesh(row.mode);
        EXPECT_EQ(m.vertices, row.vertices) << row.mode;
        EXPECT_EQ(m.edges, row.edges) << row.mode;
    }
    // Anything outside the eight is the cube.
    for (int mode : { -1, 8, 1000 })
        EXPECT_EQ(&Wireframe3DWidget::mesh(mode), &Wireframe3DWidget::mesh(0)) << mode;
}

TEST(WireframeMeshes, StellatedOctahedronAndPrism)
{
    // A corner (±1, ±1, ±1) lies √3 from the origin, so this factor, about 0.693, puts the star's
    // points at distance 1.2.
    const float s = 1.2f / std::sqrt(3.0f);
    const auto& star = Wireframe3DWidget::mesh(6);
    // Two interlocking tetrahedra: corner i + 4 is corner i negated, for example (1, -1, -1) at 1
    // and (-1, 1, 1) at 5. The edge list joins 0 to 3 among themselves and 4 to 7 among
    // themselves, with no edge between the groups.
    const std::vector<Vec3> corners { { 1, 1, 1 }, { 1, -1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { -1, -1, -1 },
        { -1, 1, 1 }, { 1, -1, 1 }, { 1, 1, -1 } };
    ASSERT_EQ(star.vertices.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(star.vertices[i].x, s * corners[i].x, 1e-6) << i;
        EXPECT_NEAR(star.vertices[i].y, s * corners[i].y, 1e-6) << i;
        EXPECT_NEAR(star.vertices[i].z, s * corners[i].z, 1e-6) << i;
    }
    EXPECT_EQ(star.edges,
        (std::vector<Edge> { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 2, 3 }, { 3, 1 }, { 4, 5 }, { 4, 6 }, { 4, 7 },
            { 5, 6 }, { 6, 7 }, { 7, 5 } }));

    const auto& prism = Wireframe3DWidget::mesh(7);
    ASSERT_EQ(prism.vertices.size(), 12u);
    for (int k = 0; k < 6; ++k) {
        double a = k * std::numbers::pi / 3;
        for (int side = 0; side < 2; ++side) {
            // Vertices 0 to 5 form the hexagon at z = -0.85 and 6 to 11 the one at +0.85, so k and
            // 6 + k face each other.
            Vec3 v = prism.vertices[static_cast<std::size_t>(6 * side + k)];
            EXPECT_NEAR(v.x, std::cos(a), 1e-6);
            EXPECT_NEAR(v.y, std::sin(a), 1e-6);
            EXPECT_EQ(v.z, side ? 0.85f : -0.85f);
        }
    }
    // The expected order is one hexagon, the other, then the six struts, 18 edges in all. The
    // remainder closes a ring: k = 5 joins 5 to 0.
    std::vector<Edge> edges;
    for (int k = 0; k < 6; ++k)
        edges.emplace_back(k, (k + 1) % 6);
    for (int k = 0; k < 6; ++k)
        edges.emplace_back(6 + k, 6 + (k + 1) % 6);
    for (int k = 0; k < 6; ++k)
        edges.emplace_back(k, 6 + k);
    EXPECT_EQ(prism.edges, edges);
}

TEST(WireframeMeshes, GlobeRingsAndMeridians)
{
    const auto& globe = Wireframe3DWidget::mesh(3);
    // Five rings of ten points give 50 vertices. Each ring has ten circle edges, and the four
    // rings after the first add ten links: 50 + 40 = 90.
    ASSERT_EQ(globe.vertices.size(), 50u);
    ASSERT_EQ(globe.edges.size(), 90u);
    // Ring 0 sits at latitude -0.4π, ring 2 on the equator; point 10 i + j.
    Vec3 south = globe.vertices[0];
    EXPECT_NEAR(south.y, std::sin(-0.4 * std::numbers::pi), 1e-6);
    EXPECT_NEAR(south.x, std::cos(-0.4 * std::numbers::pi), 1e-6);
    // Index 23 is ring 2, point 3. Points are 36° apart, so its longitude is 108°, or 0.6π.
    Vec3 equator = globe.vertices[23];
    EXPECT_NEAR(equator.y, 0, 1e-6);
    EXPECT_NEAR(equator.x, std::cos(0.6 * std::numbers::pi), 1e-6);
    EXPECT_NEAR(equator.z, std::sin(0.6 * std::numbers::pi), 1e-6);
    // Ring 0 has only its circle; later rings add a link down to the ring below.
    EXPECT_EQ(globe.edges[9], (Edge { 9, 0 }));
    // From ring 1 on, a point's circle edge and its link alternate, so edge 10 is followed at once
    // by the link from 0 to 10.
    EXPECT_EQ(globe.edges[10], (Edge { 10, 11 }));
    EXPECT_EQ(globe.edges[11], (Edge { 0, 10 }));
    EXPECT_EQ(globe.edges.back(), (Edge { 39, 49 }));
}

TEST(WireframeMeshes, IcosahedronIsRegularWithThirtyEdgesInFaceOrder)
{
    const auto& ico = Wireframe3DWidget::mesh(4);
    ASSERT_EQ(ico.vertices.size(), 12u);
    const float p = 1.618034f;
    // A vertex such as (-1, p, 0) has length √(1 + p²), about 1.902, so n scales it to radius
    // 1.15.
    const float n = 1.15f / std::sqrt(1 + p * p);
    EXPECT_NEAR(ico.vertices[0].x, -n, 1e-6);
    EXPECT_NEAR(ico.vertices[0].y, p * n, 1e-6);
    EXPECT_NEAR(ico.vertices[11].x, -p * n, 1e-6);
    EXPECT_NEAR(ico.vertices[11].z, n, 1e-6);
    for (Vec3 v : ico.vertices)
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.15, 1e-5);

    ASSERT_EQ(ico.edges.size(), 30u);
    // Faces (0,11,5), (0,5,1), (0,1,7): each side once, smaller index first.
    const std::vector<Edge> first { { 0, 11 }, { 5, 11 }, { 0, 5 }, { 1, 5 }, { 0, 1 }, { 1, 7 }, { 0, 7 } };
    // Face (0,11,5) yields three edges. Face (0,5,1) adds two because 0-5 is already listed, and
    // (0,1,7) adds two because 0-1 is, which makes seven.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), ico.edges.begin()));
    auto length = [&](Edge e) {
        Vec3 a = ico.vertices[static_cast<std::size_t>(e.first)], b = ico.vertices[static_cast<std::size_t>(e.second)];
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    for (Edge e : ico.edges) {
        // With the smaller index first, a side met again from the neighbouring face is the same
        // pair, so the set below can expose duplicates.
        EXPECT_LT(e.first, e.second);
        // Equal edge lengths, together with the equal radii above, are what show the solid is
        // regular.
        EXPECT_NEAR(length(e), length(ico.edges[0]), 1e-5);
    }
    EXPECT_EQ(std::set<Edge>(ico.edges.begin(), ico.edges.end()).size(), 30u);
}

TEST(WireframeMeshes, TorusRingsAndSegments)
{
    const auto& torus = Wireframe3DWidget::mesh(5);
    // 14 rings of 8 segments. Each vertex owns two edges, one to the next segment and one to the
    // next ring, hence 224.
    ASSERT_EQ(torus.vertices.size(), 112u);
    ASSERT_EQ(torus.edges.size(), 224u);
    // Ring 0, segment 0 is the outer equator; segment 2 (v = 90°) the top.
    EXPECT_NEAR(torus.vertices[0].x, 1.17, 1e-6);
    // The ring radius is 0.85 and the tube radius 0.32: their sum, 1.17, is the outermost x, and a
    // quarter turn round the tube leaves x = 0.85 and y = 0.32.
    EXPECT_NEAR(torus.vertices[2].x, 0.85, 1e-6);
    EXPECT_NEAR(torus.vertices[2].y, 0.32, 1e-6);
    // The last ring links back to the first.
    EXPECT_EQ(torus.edges[0], (Edge { 0, 1 }));
    EXPECT_EQ(torus.edges[1], (Edge { 0, 8 }));
    // Vertex i owns edges 2i and 2i + 1. For vertex 7 these are 14, which wraps to segment 0 of
    // its own ring, and 15, which goes to vertex 15 in the next.
    EXPECT_EQ(torus.edges[15], (Edge { 7, 15 }));
    EXPECT_EQ(torus.edges[14], (Edge { 7, 0 }));
    EXPECT_EQ(torus.edges.back(), (Edge { 111, 7 }));

    // Zero rings must give an empty solid, although the wrap from last ring to first then has
    // nothing to wrap to.
    auto empty = Wireframe3DWidget::torus(0.85f, 0.32f, 0, 8);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.edges.empty());
}

TEST(WireframeMeshes, EveryEdgeJoinsTwoVerticesOfItsSolid)
{
    for (int mode = 0; mode < Wireframe3DWidget::modeCount; ++mode) {
        const auto& m = Wireframe3DWidget::mesh(mode);
        auto n = static_cast<int>(m.vertices.size());
        for (auto [a, b] : m.edges) {
            EXPECT_TRUE(a >= 0 && a < n && b >= 0 && b < n && a != b) << mode;
        }
        // The cube's corners reach furthest, √3 or about 1.732, just inside the limit.
        for (Vec3 v : m.vertices)
            EXPECT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.75f) << mode;
    }
}

TEST(WireframeProjection, KnownPointsLandWhereThePerspectiveSays)
{
    struct Row {
        const char* what;
        Vec3 v;
        float yaw, pitch, roll;
        double dx, dy; // in units of the radius, from the centre
    };
    // The scale is k = 2.4 / (z + 3.2) after rotation. At z = -1 that is 2.4 / 2.2, and at z = -3
    // the depth of 0.2 is raised to 0.4, so x = 0.1 lands at 0.6 rather than 1.2.
    const Row rows[] = {
        // Depth 3.2 gives k = 0.75.
        { "front on", { 1, 0, 0 }, 0, 0, 0, 0.75, 0 },
        { "yaw turns +z onto +x", { 0, 0, 1 }, halfPi, 0, 0, 0.75, 0 },
        { "pitch tips +y away", { 0, 1, 0 }, 0, halfPi, 0, 0, 0 },
        { "roll turns +x onto +y", { 1, 0, 0 }, 0, 0, halfPi, 0, 0.75 },
        // Nearer the camera than 0.4 clamps to k = 6.
        { "behind the eye", { 0.1f, 0, -3 }, 0, 0, 0, 0.6, 0 },
        { "one unit nearer", { 1, 1, -1 }, 0, 0, 0, 2.4 / 2.2, 2.4 / 2.2 },
    };
    const gfx::Point c { 100, 50 };
    const double radius = 30;
    for (const auto& row : rows) {
        gfx::Point p = Wireframe3DWidget::project(row.v, row.yaw, row.pitch, row.roll, c, radius);
        // For the first row this is 100 + 0.75 × 30 = 122.5. The tolerance absorbs float error,
        // since halfPi is not an exact quarter turn.
        EXPECT_NEAR(p.x, c.x + row.dx * radius, 1e-4) << row.what;
        EXPECT_NEAR(p.y, c.y + row.dy * radius, 1e-4) << row.what;
    }
}

TEST_F(WireframeTest, StartsAsATiltedCubeTurningAboutTheVerticalAxis)
{
    Wireframe3DWidget w(random);
    EXPECT_EQ(w.mode(), 0);
    EXPECT_EQ(w.pitch(), 0.25f);
    EXPECT_GE(w.axisTimer(), 4);
    EXPECT_LE(w.axisTimer(), 9);
    // Two seconds is less than the shortest first timer of 4, so no style change can interfere; a
    // yaw of 1.1 means a starting speed of 0.55 radians per second.
    w.update(2, context(false));
    EXPECT_FLOAT_EQ(w.yaw(), 1.1f);
    EXPECT_EQ(w.pitch(), 0.25f);
    EXPECT_EQ(w.roll(), 0);
}

TEST_F(WireframeTest, StyleChangesKeepSpeedsInOneOfFiveStylesAndStoriesChangeNothing)
{
    // Two widgets on equal seeds, one under a story: they stay identical.
    RandomSource a(11), b(11);
    Wireframe3DWidget calm(a), stormy(b);
    std::set<int> modes;
    // Timers between 3.5 and 8 s average 5.75 s, or about 52 changes in 300 s. Even at 8 s apiece
    // there would be about 37, above the 30 asked for below.
    int changes = 0;
    float lastYawSpeed = calm.yawSpeed();
    // 9000 frames of 1/30 s.
    for (int f = 0; f < 30 * 300; ++f) {
        calm.update(1.0 / 30, context(false));
        stormy.update(1.0 / 30, context(true));
        // Fatal, so a divergence is reported once instead of in all the frames that follow.
        ASSERT_EQ(calm.yawSpeed(), stormy.yawSpeed());
        ASSERT_EQ(calm.mode(), stormy.mode());
        ASSERT_EQ(calm.yaw(), stormy.yaw());
        float y = calm.yawSpeed(), p = calm.pitchSpeed(), r = calm.rollSpeed();
        // A new yaw speed is the sign of a style change; the other two speeds can stay at zero
        // from one style to the next.
        if (y != lastYawSpeed) {
            ++changes;
            lastYawSpeed = y;
            // The three speeds have to fit one style together. A yaw speed of -0.5 is possible in
            // style 3 alone, and a yaw speed of 0.45 with pitch and roll at zero fits style 0.
            bool fits = (y >= 0.35f && y <= 0.9f && p == 0 && r == 0) // 0
                || (y >= 0.2f && y <= 0.5f && p >= 0.25f && p <= 0.7f && r == 0) // 1
                || (y >= 0.15f && y <= 0.4f && p == 0 && r >= 0.3f && r <= 0.8f) // 2
                || (y >= -0.7f && y <= -0.25f && p >= 0.1f && p <= 0.4f && r >= -0.3f && r <= 0.3f) // 3
                || (y >= 0.4f && y <= 1.0f && p >= -0.5f && p <= 0.5f && r >= -0.4f && r <= 0.4f); // 4
            EXPECT_TRUE(fits) << y << " " << p << " " << r;
            // The lower limit allows one frame of slack below 3.5 s.
            EXPECT_GE(calm.axisTimer(), 3.5 - 1.0 / 30);
            EXPECT_LE(calm.axisTimer(), 8.0);
        }
        modes.insert(calm.mode());
    }
    // 300 s bring about 50 style changes, and with them most of the solids.
    EXPECT_GT(changes, 30);
    EXPECT_GE(modes.size(), 6u);
}

TEST_F(WireframeTest, DrawsOnlyInTheCentredSquareOfAWidePanel)
{
    Wireframe3DWidget w(random);
    // The centred square is 200 wide and spans x from 100 to 300, leaving 100 free at either side.
    const gfx::Rect wide { 0, 0, 400, 200 };
    for (int mode = 0; mode < Wireframe3DWidget::modeCount; ++mode) {
        for (float turn : { 0.0f, 0.7f, 2.1f }) {
            // Setting the pose directly makes the drawing independent of the timer and the random
            // speeds.
            w.setPose(mode, turn, 0.25f + turn, turn / 2);
            RecordingCanvas canvas;
            w.draw(canvas, wide, context(true));
            auto fills = canvas.opsOf(RecordingCanvas::Kind::fill);
            ASSERT_EQ(fills.size(), 1u);
            for (const auto& op : canvas.ops()) {
                if (op.kind != RecordingCanvas::Kind::fill && op.kind != RecordingCanvas::Kind::stroke)
                    continue;
                for (gfx::Point p : points(op)) {
                    ASSERT_GE(p.x, 100) << mode;
                    ASSERT_LE(p.x, 301.5) << mode; // the ghost sits 1.5 right
                    // The ghost is shifted up as well as right, so the slack is at the top and
                    // right edges, while the left and bottom limits stay exact.
                    ASSERT_GE(p.y, -1.5) << mode;
                    ASSERT_LE(p.y, 200) << mode;
                }
            }
            auto texts = canvas.opsOf(RecordingCanvas::Kind::textInRect);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, "DREOSENX");
            // The label follows the square, not the panel: 8 in from x = 100 and x = 300, and
            // ending at y = 198, 2 short of the bottom.
            EXPECT_EQ(texts[0].rect, (gfx::Rect { 108, 182, 184, 16 }));
        }
    }
}

TEST_F(WireframeTest, EdgesAndGhostUnderAStoryThatLeavesItOut)
{
    Wireframe3DWidget w(random);
    // With all angles at zero the cube is seen face-on, which the symmetry check at the end relies
    // on.
    w.setPose(0, 0, 0, 0);
    for (bool title : { true, false }) {
        RecordingCanvas canvas;
        w.draw(canvas, { 0, 0, 200, 200 }, context(true, title));
        auto strokes = canvas.opsOf(RecordingCanvas::Kind::stroke);
        // Fatal, because the checks below index all three strokes, and their order is part of what
        // is tested.
        ASSERT_EQ(strokes.size(), 3u); // chrome, edges, ghost
        // Focused chrome and edges stay primary: no story involves the solid.
        EXPECT_EQ(strokes[0].color, theme.primary);
        EXPECT_EQ(strokes[1].color, theme.primary.withAlpha(0.9));
        EXPECT_EQ(strokes[1].lineWidth, 1.2);
        EXPECT_EQ(strokes[2].color, theme.secondary.withAlpha(0.25));
        EXPECT_EQ(strokes[2].lineWidth, 0.7);

        auto edges = points(strokes[1]), ghost = points(strokes[2]);
        ASSERT_EQ(edges.size(), 24u); // 12 edges, a move and a line each
        ASSERT_EQ(ghost.size(), 24u);
        // Each of the 8 corners ends three edges, so it occurs three times among the 24 points and
        // the mean is the projection centre. Its y is expected at 96 with a title and 100 without.
        gfx::Point sum {};
        for (std::size_t i = 0; i < edges.size(); ++i) {
            // The ghost repeats the edges point for point in the same order, which is why equal
            // indices can be compared.
            EXPECT_DOUBLE_EQ(ghost[i].x, edges[i].x + 1.5);
            EXPECT_DOUBLE_EQ(ghost[i].y, edges[i].y - 1.5);
            sum.x += edges[i].x;
            sum.y += edges[i].y;
        }
        // Face-on, the cube is symmetric about the projection centre, which a
        // title lowers by 4 points.
        EXPECT_NEAR(sum.x / 24, 100, 1e-4);
        EXPECT_NEAR(sum.y / 24, title ? 96 : 100, 1e-4);
    }
}
