#pragma once

#include "Gfx/Path.hpp"
#include "Widgets/WidgetRendering.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace glimmer {

// A wireframe solid turning in perspective inside the panel's centred
// square, with a faint offset ghost of its edges. Every few seconds it
// changes how it turns and sometimes which of eight solids it is. No story
// involves it.
class Wireframe3DWidget final : public WidgetRendering {
public:
    struct Vec3 {
        float x, y, z;
        friend bool operator==(const Vec3&, const Vec3&) = default;
    };
    using Edge = std::pair<int, int>;
    struct Mesh {
        std::vector<Vec3> vertices; // object space, within about 1.2 of the origin
        std::vector<Edge> edges; // in stroke order
    };
    static constexpr int modeCount = 8;
    static constexpr std::string_view label = "DREOSENX";

    explicit Wireframe3DWidget(RandomSource& random);

    WidgetKind kind() const override { return WidgetKind::wireframe3D; }
    void update(double delta, const RenderContext& context) override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& in, const RenderContext& context) override;

    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    float roll() const { return m_roll; }
    float yawSpeed() const { return m_yawSpeed; }
    float pitchSpeed() const { return m_pitchSpeed; }
    float rollSpeed() const { return m_rollSpeed; }
    int mode() const { return m_mode; }
    double axisTimer() const { return m_axisTimer; }
    // Puts the solid where tests and snapshots need it.
    void setPose(int mode, float yaw, float pitch, float roll);

    // The solid a mode stands for; any mode outside 1...7 is the cube. Built
    // once and shared, so turning the solid never rebuilds it.
    static const Mesh& mesh(int mode);
    static Mesh icosahedron();
    static Mesh torus(float major, float minor, int rings, int segs);
    static Mesh stellatedOctahedron();
    static Mesh hexagonalPrism();
    // Where a vertex lands on screen after yaw, pitch and roll about the
    // centre, with the perspective of a camera 3.2 units away.
    static gfx::Point project(Vec3 v, float yaw, float pitch, float roll, gfx::Point centre, double radius);

private:
    RandomSource& m_random;
    float m_yaw = 0; // radians, accumulates without wrapping
    float m_pitch = 0.25f;
    float m_roll = 0;
    float m_yawSpeed = 0.55f; // radians per second
    float m_pitchSpeed = 0;
    float m_rollSpeed = 0;
    int m_mode = 0;
    double m_axisTimer; // seconds until the next change of rotation style
    std::vector<gfx::Point> m_projected;
    gfx::Path m_edges;
    gfx::Path m_ghost;
};

} // namespace glimmer
