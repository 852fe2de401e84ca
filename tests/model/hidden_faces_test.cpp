// The camera's path in the model's space and the faces left out because they never face it.
#include <gtest/gtest.h>

#include <cmath>

#include "model/model.h"

namespace {

const Mat4 projection = matPerspectiveFovLH(75 * 3.14159265f / 180, 4.0f / 3, 1, 1024);

Vec3 transformed(Vec3 v, const Mat4& m) {
    float in[4] = {v.x, v.y, v.z, 1}, out[3];
    for (int j = 0; j < 3; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
    return {out[0], out[1], out[2]};
}

double distance(Vec3 a, Vec3 b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

// A square of the given size in the plane through `centre` facing along `normal` (an axis),
// wound as a file's outside faces come out of the reader's mirrored axes.
ModelObject square(Vec3 centre, Vec3 normal, float size) {
    // Two directions across the plane, with u x v = normal.
    Vec3 u = normal.x != 0   ? Vec3{0, normal.x, 0}
             : normal.y != 0 ? Vec3{0, 0, normal.y}
                             : Vec3{normal.z, 0, 0};
    Vec3 v{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
           normal.x * u.y - normal.y * u.x};
    ModelObject o;
    o.name = "square";
    const float h = size / 2;
    for (auto [a, b] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
        o.vertices.push_back({centre.x + a * u.x + b * v.x, centre.y + a * u.y + b * v.y,
                              centre.z + a * u.z + b * v.z});
    // Clockwise about the normal, so that the outward normal of mesh preparation,
    // (c - b) x (b - a), is `normal`.
    o.faces = {{0, 2, 1}, {0, 3, 2}};
    return o;
}

} // namespace

TEST(ModelEyePath, FollowsTheCameraOverTheWholeMotion) {
    // The placement comes round after its period.
    for (float t : {0.0f, 1.3f, 7.9f, 30.0f}) {
        ModelPlacement now = modelPlacement(t),
                       later = modelPlacement(float(t + modelMotionPeriod));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(now.world.m[i][j], later.world.m[i][j], 1e-5) << t;
                EXPECT_NEAR(now.view.m[i][j], later.view.m[i][j], 1e-5) << t;
            }
    }
    ModelEyePath path = modelEyePath(projection);
    ASSERT_EQ(path.eyes.size(), size_t(std::ceil(modelMotionPeriod * 20)) + 1);
    double longest = 0, farthest = 0;
    for (size_t i = 0; i < path.eyes.size(); ++i) {
        // The model's transforms take each eye to the camera at the view space's origin.
        ModelPlacement at = modelPlacement(float(double(i) / 20));
        Vec3 seen = transformed(path.eyes[i], matMultiply(at.world, at.view));
        ASSERT_LT(distance(seen, {0, 0, 0}), 1e-5) << i;
        if (i > 0) longest = std::max(longest, distance(path.eyes[i], path.eyes[i - 1]));
        farthest = std::max(farthest, distance(path.eyes[i], {0, 0, 0}));
        EXPECT_LE(distance(path.eyes[i], path.centre), path.radius) << i;
    }
    EXPECT_NEAR(path.step, longest, 1e-6);
    EXPECT_NEAR(path.reach, farthest, 1e-6);
    // Half the 768-pixel height over tan(37.5 degrees).
    EXPECT_NEAR(path.focalPixels, 384 / std::tan(37.5 * M_PI / 180), 1e-3);
}

// The camera keeps to x >= -0.532 in the model's space over the whole motion, and looks at its
// front (+z) from z between 1.33 and 3.26.
TEST(ModelHiddenFaces, LeaveOutOnlyFacesBehindTheWholePathByTheMargin) {
    const ModelEyePath path = modelEyePath(projection);
    const struct {
        const char* what;
        Vec3 centre, normal;
        float size;
        bool kept;
    } cases[] = {
        {"the front, facing the camera", {0, 0, 0.3f}, {0, 0, 1}, 0.5f, true},
        {"the back", {0, 0, -0.3f}, {0, 0, -1}, 0.5f, false},
        {"a side the sway shows", {1, 0, 0}, {1, 0, 0}, 0.5f, true},
        {"a side seen only from the far end of the path", {-0.5f, 0, 0}, {-1, 0, 0}, 0.5f, true},
        {"behind the path by less than its steps", {-0.6f, 0, 0}, {-1, 0, 0}, 0.5f, true},
        {"behind the path by more than the margin", {-0.75f, 0, 0}, {-1, 0, 0}, 0.5f, false},
        {"a speck there, which snapping could turn", {-0.75f, 0, 0}, {-1, 0, 0}, 1e-4f, true},
    };
    for (const auto& c : cases) {
        ModelObject o = square(c.centre, c.normal, c.size);
        o.normals.assign(o.vertices.size(), c.normal);
        removeHiddenFaces(o, path);
        EXPECT_EQ(o.faces.size(), c.kept ? 2u : 0u) << c.what;
        EXPECT_EQ(o.vertices.size(), c.kept ? 4u : 0u) << c.what;
    }

    // Without a projection nothing is known about the picture, and nothing goes.
    ModelObject back = square({0, 0, -0.3f}, {0, 0, -1}, 0.5f);
    removeHiddenFaces(back, modelEyePath(Mat4{}));
    EXPECT_EQ(back.faces.size(), 2u);

    // Faces without an area or with positions that are not numbers are kept.
    ModelObject odd;
    odd.vertices = {{0, 0, -1}, {1, 0, -1}, {2, 0, -1}, {0, NAN, -1}, {1, 1, -1}};
    odd.faces = {{0, 1, 2}, {0, 4, 3}};
    removeHiddenFaces(odd, path);
    EXPECT_EQ(odd.faces.size(), 2u);
}

TEST(ModelHiddenFaces, KeptFacesKeepTheirOrderAndVertices) {
    // Front, back and front again; the back square's vertices come between the others'.
    ModelObject o = square({0, 0, 0.3f}, {0, 0, 1}, 0.5f);
    for (const ModelObject& part :
         {square({0, 0, -0.3f}, {0, 0, -1}, 0.5f), square({0, 0.5f, 0.3f}, {0, 0, 1}, 0.5f)}) {
        uint32_t base = uint32_t(o.vertices.size());
        o.vertices.insert(o.vertices.end(), part.vertices.begin(), part.vertices.end());
        for (ModelFace f : part.faces)
            o.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    }
    for (size_t v = 0; v < o.vertices.size(); ++v) {
        o.normals.push_back({0, 0, float(v)});
        o.uvs.push_back({float(v), -float(v)});
    }
    const ModelObject before = o;
    removeHiddenFaces(o, modelEyePath(projection));

    ASSERT_EQ(o.faces.size(), 4u);
    ASSERT_EQ(o.vertices.size(), 8u);
    ASSERT_EQ(o.normals.size(), 8u);
    ASSERT_EQ(o.uvs.size(), 8u);
    const size_t keptFaces[4] = {0, 1, 4, 5};
    for (size_t f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) {
            uint32_t now = o.faces[f][k], was = before.faces[keptFaces[f]][k];
            EXPECT_EQ(distance(o.vertices[now], before.vertices[was]), 0) << f;
            EXPECT_EQ(o.normals[now].z, before.normals[was].z) << f;
            EXPECT_EQ(o.uvs[now].u, before.uvs[was].u) << f;
            EXPECT_EQ(o.uvs[now].v, before.uvs[was].v) << f;
        }
    // The kept vertices in their old order: 0-3, then 8-11.
    for (size_t v = 0; v < 8; ++v)
        EXPECT_EQ(o.uvs[v].u, float(v < 4 ? v : v + 4)) << v;
}
