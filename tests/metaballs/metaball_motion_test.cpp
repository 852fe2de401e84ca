#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "metaballs/metaballs.h"
#include "tests/metaballs/mesh_checks.h"

namespace {

// Phase units per second over one short frame.
double phaseRate(float sceneTime, float accentTime) {
    const float phase = 5.0f, frameDelta = 1e-3f;
    return (advanceMetaballPhase(phase, sceneTime, frameDelta, accentTime) - phase) / frameDelta;
}

TEST(MetaballMotion, PhaseRunsFasterJustAfterAnAccent) {
    struct Case {
        const char* name;
        float sceneTime, accentTime;
        double rate, tolerance;
    } cases[] = {
        {"1/32 s after an accent: the peak", 10.0f + 1.0f / 32, 10.0f, 3.574, 0.01},
        {"at the accent itself", 10.0f, 10.0f, 0.7, 0.005},
        {"a quarter second later: within 1 % of the peak boost", 10.25f, 10.0f, 0.7, 0.0287},
        {"no accent yet, after the first quarter second", 0.5f, 0.0f, 0.7, 0.005},
        {"no accent yet, at 1/32 s", 1.0f / 32, 0.0f, 3.574, 0.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(phaseRate(c.sceneTime, c.accentTime), c.rate, c.tolerance) << c.name;
}

TEST(MetaballMotion, BallsFollowTheirPaths) {
    // amplitude x sin(a G) x cos(b G) per ball and axis, as (amplitude, a, b).
    const double path[3][3][3] = {
        {{2.0, 2.3, 0.4}, {2.0, 1.2, 1.3}, {2.0, 2.6, 1.5}},
        {{2.1, 0.4, 1.2}, {2.1, 2.1, 1.2}, {2.1, 1.2, 0.8}},
        {{2.3, 1.8, 0.6}, {2.3, 2.1, 1.5}, {2.3, 0.6, 2.3}},
    };
    MetaballScene scene;
    for (float g : {0.0f, 0.37f, 1.0f, 4.2f, 31.5f}) {
        placeMetaballs(scene.field, g);
        for (int ball = 0; ball < 3; ++ball) {
            const Vec3 c = scene.field.sources[ball].centre;
            const float got[3] = {c.x, c.y, c.z};
            for (int axis = 0; axis < 3; ++axis) {
                const double* p = path[ball][axis];
                EXPECT_NEAR(got[axis], p[0] * std::sin(p[1] * g) * std::cos(p[2] * g), 1e-4)
                    << "phase " << g << " ball " << ball << " axis " << axis;
            }
        }
    }
    EXPECT_EQ(scene.field.count, 3);
    EXPECT_EQ(scene.field.sources[0].weight, 0.49f);
    EXPECT_EQ(scene.field.sources[1].weight, 1.44f);
    EXPECT_EQ(scene.field.sources[2].weight, 1.96f);
}

// At phase 0 the three balls sit on the origin: one sphere of radius sqrt(3.89).
TEST(MetaballMotion, PhaseZeroIsOneSphere) {
    MetaballScene scene;
    placeMetaballs(scene.field, 0.0f);
    IsoSurface& s = scene.surface;
    s.polygonise();
    const int triangles = s.indexCount / 3;
    EXPECT_NEAR(s.vertexCount, 650, 50);
    EXPECT_NEAR(triangles, 1300, 100);
    EXPECT_TRUE(isClosed(meshTopology(s)));
    for (int i = 0; i < s.vertexCount; ++i)
        EXPECT_NEAR(length(s.vertices[i].position), std::sqrt(3.89), 1.0 / 48 + 1e-5);
    RecordProperty("vertices", s.vertexCount);
    RecordProperty("triangles", triangles);
}

// Over a long run of phases the blob stays closed, within its usual size, and clear of the grid
// boundary, where the field stays below the level.
TEST(MetaballMotion, SurfaceStaysClosedAndInsideTheGridOverAllPhases) {
    MetaballScene scene;
    IsoSurface& s = scene.surface;
    for (float g = 0.0f; g < 120.0f; g += 0.37f) {
        placeMetaballs(scene.field, g);
        s.polygonise();
        MeshTopology t = meshTopology(s);
        ASSERT_TRUE(isClosed(t)) << "phase " << g << " boundary " << t.boundaryEdges << " overused "
                                 << t.overusedEdges << " inconsistent " << t.inconsistentEdges;
        EXPECT_GE(s.vertexCount, 600) << "phase " << g;
        EXPECT_LE(s.vertexCount, 900) << "phase " << g;
        EXPECT_GE(t.triangles, 1200) << "phase " << g;
        EXPECT_LE(t.triangles, 1750) << "phase " << g;
        for (int i = 0; i < s.vertexCount; ++i) {
            Vec3 p = s.vertices[i].position;
            float extent = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
            ASSERT_LT(extent, 4.0f - 1e-3f) << "phase " << g << " vertex " << i;
        }
        for (int a = -12; a <= 12; ++a)
            for (int b = -12; b <= 12; ++b) {
                float u = a / 3.0f, v = b / 3.0f;
                for (Vec3 p : {Vec3{4, u, v}, Vec3{-4, u, v}, Vec3{u, 4, v}, Vec3{u, -4, v},
                               Vec3{u, v, 4}, Vec3{u, v, -4}})
                    ASSERT_LT(scene.field.value(p), 1.0f) << "phase " << g;
            }
    }
}

// The scene's field answered one point at a time, through the interface's own batch loops.
class PointByPointField final : public ScalarField {
  public:
    explicit PointByPointField(const BallField& balls) : field(balls) {}
    float value(const Vec3& p) const override { return field.value(p); }
    Vec3 normal(const Vec3& p) const override { return field.normal(p); }
    const BallField& field;
};

// The ball field works on several points at a time; the mesh is bit for bit the one a field
// asked point by point gives, over the whole sweep of shapes.
TEST(MetaballMotion, MeshIsTheSameAsWithTheFieldAskedPointByPoint) {
    MetaballScene scene;
    PointByPointField pointByPoint(scene.field);
    IsoSurface reference(&pointByPoint, 1.0f, {-4, -4, -4}, {4, 4, 4}, 24, 24, 24, 3);
    const IsoSurface& s = scene.surface;
    ASSERT_EQ(std::memcmp(&reference.cellSize, &s.cellSize, sizeof(Vec3)), 0);
    for (float g = 0.0f; g < 100.0f; g += 0.37f) {
        placeMetaballs(scene.field, g);
        scene.surface.polygonise();
        reference.polygonise();
        ASSERT_EQ(s.vertexCount, reference.vertexCount) << "phase " << g;
        ASSERT_EQ(s.indexCount, reference.indexCount) << "phase " << g;
        ASSERT_EQ(std::memcmp(s.vertices, reference.vertices,
                              size_t(s.vertexCount) * sizeof(SurfaceVertex)),
                  0)
            << "phase " << g;
        ASSERT_EQ(std::memcmp(s.indices, reference.indices, size_t(s.indexCount) * 4), 0)
            << "phase " << g;
    }
}

// "mRot" is a rotation about the normalised axis (sin t, cos t, sin 2t) by
// 4 sin(1.2 t) + 3 cos(2 t): it keeps the axis and turns by that angle.
TEST(MetaballMotion, PatternRotationTurnsAboutItsAxis) {
    for (float t : {0.0f, 0.8f, 2.5f, 17.0f}) {
        Mat4 m = metaballPatternRotation(t);
        double ax = std::sin(t), ay = std::cos(t), az = std::sin(2.0 * t);
        double len = std::sqrt(ax * ax + ay * ay + az * az);
        ax /= len, ay /= len, az /= len;
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(ax * m.m[0][j] + ay * m.m[1][j] + az * m.m[2][j],
                        j == 0   ? ax
                        : j == 1 ? ay
                                 : az,
                        1e-5)
                << "t " << t;
        double angle = 4 * std::sin(1.2 * t) + 3 * std::cos(2.0 * t);
        EXPECT_NEAR(m.m[0][0] + m.m[1][1] + m.m[2][2], 1 + 2 * std::cos(angle), 1e-5) << "t " << t;
        // The sense of the turn: a vector across the axis goes to cos(angle) u + sin(angle) (n x
        // u).
        double ux = ay, uy = -ax, uz = 0; // perpendicular to the axis
        double ul = std::sqrt(ux * ux + uy * uy);
        ux /= ul, uy /= ul;
        double wx = ay * uz - az * uy, wy = az * ux - ax * uz, wz = ax * uy - ay * ux;
        double r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = ux * m.m[0][j] + uy * m.m[1][j] + uz * m.m[2][j];
        double c = std::cos(angle), sn = std::sin(angle);
        EXPECT_NEAR(r[0], c * ux + sn * wx, 1e-5);
        EXPECT_NEAR(r[1], c * uy + sn * wy, 1e-5);
        EXPECT_NEAR(r[2], c * uz + sn * wz, 1e-5);
    }
}

} // namespace
