/*
 * Turns and draws one of a fixed set of wireframe solids. Each solid is a list of vertices plus
 * pairs of indices into it, built once and shared by all widgets. Updating advances three angles
 * and, when a timer runs out, picks new speeds and perhaps another solid. Drawing projects each
 * vertex once with those angles, then joins the projected points by the index pairs into two
 * paths, the edges and their ghost. The constructor sizes the buffers for the largest solid, so a
 * bigger solid added to the table is accounted for by itself.
 */
#include "Widgets/Wireframe3DWidget.hpp"

#include "Common/RandomSource.hpp"
#include "Common/WidgetKindTraits.hpp"
#include "Widgets/DrawUtil.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace glimmer {

namespace {
    constexpr float pi = std::numbers::pi_v<float>;

    // Edges run around the face at z = -1, then the one at z = 1, then across between them. The
    // corners lie about 1.73 from the origin, farther out than those of the other solids.
    Wireframe3DWidget::Mesh cube()
    {
        return { { { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 },
                     { -1, 1, 1 } },
            { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 },
                { 2, 6 }, { 3, 7 } } };
    }

    // Vertex 0 is the apex: four edges lead down from it and four close the base.
    Wireframe3DWidget::Mesh pyramid()
    {
        return { { { 0, 1.1f, 0 }, { -1, -0.8f, -1 }, { 1, -0.8f, -1 }, { 1, -0.8f, 1 }, { -1, -0.8f, 1 } },
            { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 1 } } };
    }

    // Vertices come in opposite pairs, 0 with 1, 2 with 3 and 4 with 5, and no edge joins a pair.
    // The last four edges form the ring 2, 4, 3, 5.
    Wireframe3DWidget::Mesh octahedron()
    {
        return { { { 0, 1.2f, 0 }, { 0, -1.2f, 0 }, { 1.1f, 0, 0 }, { -1.1f, 0, 0 }, { 0, 0, 1.1f }, { 0, 0, -1.1f } },
            { { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 5 }, { 2, 4 }, { 4, 3 },
                { 3, 5 }, { 5, 2 } } };
    }

    Wireframe3DWidget::Mesh globe()
    {
        Wireframe3DWidget::Mesh m;
        for (int i = 0; i < 5; ++i) {
            // The five rings lie at latitudes from -72 to 72 degrees in steps of 36, so the globe
            // has no vertices at its poles.
            float phi = (0.2f * static_cast<float>(i) - 0.4f) * pi;
            for (int j = 0; j < 10; ++j) {
                float lambda = 2 * pi * static_cast<float>(j) / 10;
                m.vertices.push_back(
                    { std::cos(lambda) * std::cos(phi), std::sin(phi), std::sin(lambda) * std::cos(phi) });
            }
        }
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 10; ++j) {
                // The remainder closes each ring: with i = 1 and j = 9, vertex 19 joins back to
                // 10. The second edge goes to the ring before, which the first ring lacks.
                m.edges.emplace_back(10 * i + j, 10 * i + (j + 1) % 10);
                if (i >= 1)
                    m.edges.emplace_back(10 * i + j - 10, 10 * i + j);
            }
        }
        return m;
    }

    // Moves a vertex to the given distance from the origin, keeping its direction. The vector must
    // not be zero, since it is divided by its length.
    Wireframe3DWidget::Vec3 scaledUnit(Wireframe3DWidget::Vec3 v, float scale)
    {
        float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return { v.x / length * scale, v.y / length * scale, v.z / length * scale };
    }
}

Wireframe3DWidget::Mesh Wireframe3DWidget::icosahedron()
{
    const float p = 1.618034f;
    const std::array<Vec3, 12> base { { { -1, p, 0 }, { 1, p, 0 }, { -1, -p, 0 }, { 1, -p, 0 }, { 0, -1, p },
        { 0, 1, p }, { 0, -1, -p }, { 0, 1, -p }, { p, 0, -1 }, { p, 0, 1 }, { -p, 0, -1 }, { -p, 0, 1 } } };
    static constexpr int faces[20][3] = { { 0, 11, 5 }, { 0, 5, 1 }, { 0, 1, 7 }, { 0, 7, 10 }, { 0, 10, 11 },
        { 1, 5, 9 }, { 5, 11, 4 }, { 11, 10, 2 }, { 10, 7, 6 }, { 7, 1, 8 }, { 3, 9, 4 }, { 3, 4, 2 }, { 3, 2, 6 },
        { 3, 6, 8 }, { 3, 8, 9 }, { 4, 9, 5 }, { 2, 4, 11 }, { 6, 2, 10 }, { 8, 6, 7 }, { 9, 8, 1 } };
    Mesh m;
    for (Vec3 v : base)
        m.vertices.push_back(scaledUnit(v, 1.15f));
    for (const auto& f : faces) {
        for (int k = 0; k < 3; ++k) {
            int a = f[k], b = f[(k + 1) % 3];
            // Neighbouring faces meet a shared side in opposite directions, so the smaller index
            // goes first to make both the same pair. Face 0, 11, 5 yields (5, 11), and face 5, 11,
            // 4 yields it again and is skipped; the 60 sides come down to 30 edges.
            Edge e { std::min(a, b), std::max(a, b) };
            if (std::find(m.edges.begin(), m.edges.end(), e) == m.edges.end())
                m.edges.push_back(e);
        }
    }
    return m;
}

Wireframe3DWidget::Mesh Wireframe3DWidget::torus(float major, float minor, int rings, int segs)
{
    Mesh m;
    // Counts that cannot form a torus give an empty mesh rather than a failure.
    if (rings <= 0 || segs <= 0)
        return m;
    for (int i = 0; i < rings; ++i) {
        float u = 2 * pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j < segs; ++j) {
            float v = 2 * pi * static_cast<float>(j) / static_cast<float>(segs);
            float ring = major + minor * std::cos(v);
            m.vertices.push_back({ std::cos(u) * ring, minor * std::sin(v), std::sin(u) * ring });
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segs; ++j) {
            // Vertex j of ring i has index i * segs + j, and both directions wrap. With 14 rings
            // of 8, the last vertex, 111, joins 104 around the tube and 7 on the first ring.
            m.edges.emplace_back(i * segs + j, i * segs + (j + 1) % segs);
            m.edges.emplace_back(i * segs + j, ((i + 1) % rings) * segs + j);
        }
    }
    return m;
}

Wireframe3DWidget::Mesh Wireframe3DWidget::stellatedOctahedron()
{
    // Two tetrahedra: vertices 4 to 7 are the first four negated, in the same order. The edges
    // stay within each group, so the two shapes cross without being joined.
    const std::array<Vec3, 8> base { { { 1, 1, 1 }, { 1, -1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { -1, -1, -1 },
        { -1, 1, 1 }, { 1, -1, 1 }, { 1, 1, -1 } } };
    Mesh m;
    for (Vec3 v : base)
        m.vertices.push_back(scaledUnit(v, 1.2f));
    m.edges = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 2 }, { 2, 3 }, { 3, 1 }, { 4, 5 }, { 4, 6 }, { 4, 7 }, { 5, 6 },
        { 6, 7 }, { 7, 5 } };
    return m;
}

Wireframe3DWidget::Mesh Wireframe3DWidget::hexagonalPrism()
{
    Mesh m;
    for (float z : { -0.85f, 0.85f }) {
        for (int k = 0; k < 6; ++k) {
            float a = static_cast<float>(k) * pi / 3;
            m.vertices.push_back({ std::cos(a), std::sin(a), z });
        }
    }
    for (int k = 0; k < 6; ++k)
        m.edges.emplace_back(k, (k + 1) % 6);
    for (int k = 0; k < 6; ++k)
        m.edges.emplace_back(6 + k, 6 + (k + 1) % 6);
    // Vertices 0 to 5 form one hexagon and 6 to 11 the other at the same angles, so adding 6 finds
    // the matching corner.
    for (int k = 0; k < 6; ++k)
        m.edges.emplace_back(k, 6 + k);
    return m;
}

const Wireframe3DWidget::Mesh& Wireframe3DWidget::mesh(int mode)
{
    // A solid's place in this list is its mode number. The meshes last until the program ends, so
    // the returned reference stays valid. If modeCount is raised without adding an entry, the
    // extra mode gets an empty mesh.
    static const std::array<Mesh, modeCount> meshes { cube(), pyramid(), octahedron(), globe(), icosahedron(),
        torus(0.85f, 0.32f, 14, 8), stellatedOctahedron(), hexagonalPrism() };
    return meshes[mode >= 1 && mode < modeCount ? static_cast<std::size_t>(mode) : 0];
}

gfx::Point Wireframe3DWidget::project(Vec3 v, float yaw, float pitch, float roll, gfx::Point c, double radius)
{
    // Yaw turns x and z, pitch then turns y and the new z, and roll turns the result in the screen
    // plane. Each step uses the one before, so reordering them changes the pose.
    float x1 = v.x * std::cos(yaw) + v.z * std::sin(yaw);
    float z1 = v.z * std::cos(yaw) - v.x * std::sin(yaw);
    float y1 = v.y * std::cos(pitch) - z1 * std::sin(pitch);
    float z2 = z1 * std::cos(pitch) + v.y * std::sin(pitch);
    float x2 = x1 * std::cos(roll) - y1 * std::sin(roll);
    float y2 = x1 * std::sin(roll) + y1 * std::cos(roll);
    // Smaller depths are nearer and drawn larger: at the origin the factor is 2.4 / 3.2 = 0.75, at
    // z2 = -1 about 1.09. Even the cube's corners keep the depth above 1.4, so the floor of 0.4
    // matters only for vertices farther out.
    float depth = std::max(z2 + 3.2f, 0.4f);
    float k = 2.4f / depth;
    return { c.x + k * radius * x2, c.y + k * radius * y2 };
}

Wireframe3DWidget::Wireframe3DWidget(RandomSource& random)
    : m_random(random)
    , m_axisTimer(random.uniform(4, 9))
{
    // Room for the largest solid up front, so a change of solid never
    // allocates mid-animation.
    std::size_t vertices = 0, edges = 0;
    for (int mode = 0; mode < modeCount; ++mode) {
        vertices = std::max(vertices, mesh(mode).vertices.size());
        edges = std::max(edges, mesh(mode).edges.size());
    }
    m_projected.reserve(vertices);
    // Each edge costs one move and one line when drawn, so this puts in as many pairs as the
    // longest edge list needs; clearing afterwards keeps them off the screen.
    for (std::size_t i = 0; i < edges; ++i) {
        for (gfx::Path* p : { &m_edges, &m_ghost }) {
            p->moveTo({});
            p->lineTo({});
        }
    }
    m_edges.clear();
    m_ghost.clear();
}

// Speeds and timer are left alone, so the next update turns on from this pose. The mode is stored
// unchecked because mesh() maps values out of range to the cube.
void Wireframe3DWidget::setPose(int mode, float yaw, float pitch, float roll)
{
    m_mode = mode;
    m_yaw = yaw;
    m_pitch = pitch;
    m_roll = roll;
}

void Wireframe3DWidget::update(double delta, const RenderContext&)
{
    auto dt = static_cast<float>(delta);
    m_yaw += dt * m_yawSpeed;
    m_pitch += dt * m_pitchSpeed;
    m_roll += dt * m_rollSpeed;
    m_axisTimer -= delta;
    if (m_axisTimer > 0)
        return;
    // The timer is set afresh, not topped up, so a very long step still causes only one change.
    m_axisTimer = m_random.uniform(3.5, 8.0);
    auto draw = [&](double a, double b) { return static_cast<float>(m_random.uniform(a, b)); };
    // Each style sets all three speeds, zeros included, or a turn from the previous style would
    // carry on. Yaw never gets zero, so the solid keeps turning.
    switch (m_random.uniformInt(0, 4)) {
    case 0:
        m_yawSpeed = draw(0.35, 0.9);
        m_pitchSpeed = 0;
        m_rollSpeed = 0;
        break;
    case 1:
        m_yawSpeed = draw(0.2, 0.5);
        m_pitchSpeed = draw(0.25, 0.7);
        m_rollSpeed = 0;
        break;
    case 2:
        m_yawSpeed = draw(0.15, 0.4);
        m_pitchSpeed = 0;
        m_rollSpeed = draw(0.3, 0.8);
        break;
    case 3:
        m_yawSpeed = draw(-0.7, -0.25);
        m_pitchSpeed = draw(0.1, 0.4);
        m_rollSpeed = draw(-0.3, 0.3);
        break;
    default:
        m_yawSpeed = draw(0.4, 1.0);
        m_pitchSpeed = draw(-0.5, 0.5);
        m_rollSpeed = draw(-0.4, 0.4);
        break;
    }
    // The angles carry over to the new solid, and the draw may pick the current one again.
    if (m_random.coin())
        m_mode = static_cast<int>(m_random.uniformInt(0, modeCount - 1));
}

void Wireframe3DWidget::draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& c)
{
    gfx::Rect f = chromeRect(kind(), in);
    DrawUtil::drawPanelChrome(canvas, f, kind(), c);
    gfx::Color frameColor = DrawUtil::panelAccent(kind(), c);
    if (c.showTitle)
        DrawUtil::drawTitle(canvas, label, f, c);

    gfx::Point centre { f.midX(), c.showTitle ? f.midY() - 4 : f.midY() };
    double radius = 0.3 * f.width;
    const Mesh& m = mesh(m_mode);
    // Projecting before the edge loop saves work: a torus vertex belongs to four edges but is
    // projected once. The index pairs rely on the points keeping the vertices' order.
    m_projected.clear();
    for (Vec3 v : m.vertices)
        m_projected.push_back(project(v, m_yaw, m_pitch, m_roll, centre, radius));

    m_edges.clear();
    m_ghost.clear();
    for (auto [a, b] : m.edges) {
        gfx::Point p = m_projected[static_cast<std::size_t>(a)], q = m_projected[static_cast<std::size_t>(b)];
        m_edges.moveTo(p);
        m_edges.lineTo(q);
        // The shift is applied after projection, so near and far edges have their ghost at the
        // same distance.
        m_ghost.moveTo({ p.x + 1.5, p.y - 1.5 });
        m_ghost.lineTo({ q.x + 1.5, q.y - 1.5 });
    }
    m_edges.setLineWidth(1.2);
    canvas.setStrokeColor(frameColor.withAlpha(0.9));
    canvas.stroke(m_edges);
    m_ghost.setLineWidth(0.7);
    canvas.setStrokeColor(c.theme.secondary.withAlpha(0.25));
    canvas.stroke(m_ghost);
}

} // namespace glimmer
