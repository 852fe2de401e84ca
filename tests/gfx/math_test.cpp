// Matrix helpers against hand-computed values, in Direct3D's row-vector convention.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/gfx/math.h"

namespace {

// Checks the matrix builders by moving points through them, by comparing a projection element by
// element and by testing properties that a rotation about any axis must have. Points go through a
// local vector product, so the expected results don't rest on a library transform. The last test
// fixes how normalise behaves, down to its rounding and its result for a zero vector.
const float pi = 3.14159265f;

struct Vec4 {
    float x, y, z, w;
};

// The row vector stands on the left, so out[j] uses column j and a translation sits in row 3,
// scaled by w. With matTranslation(1, -2, 3), the point (1, 1, 1, 1) gives x = 1 + 1 = 2, while w
// = 0 leaves a direction unchanged. There is no division by w.
Vec4 transform(Vec4 v, const Mat4& m) {
    float in[4] = {v.x, v.y, v.z, v.w}, out[4];
    for (int j = 0; j < 4; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
    return {out[0], out[1], out[2], out[3]};
}

struct TransformCase {
    const char* name;
    Mat4 matrix;
    Vec4 in, expected;
};

TEST(Math, BuildersMovePointsAsDirect3DDoes) {
    // The first argument of matMultiply applies first: translating the origin gives (1, 0, 0),
    // which a quarter turn takes to (0, 1, 0). The axes of length 5 and 3 show that an axis need
    // not be a unit vector, and a negative one reverses the turn. In the perspective rows, far /
    // (far - near) is 1.5: z = 1 gives 1.5 - 1.5 = 0, and z = 3 gives 4.5 - 1.5 = 3, equal to w.
    const TransformCase cases[] = {
        {"identity", matIdentity(), {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"translation moves points", matTranslation(1, -2, 3), {1, 1, 1, 1}, {2, -1, 4, 1}},
        {"translation leaves directions", matTranslation(1, -2, 3), {1, 1, 1, 0}, {1, 1, 1, 0}},
        {"scaling", matScaling(2, 3, 0), {1, 1, 1, 1}, {2, 3, 0, 1}},
        {"rotation x turns y to z", matRotationX(pi / 2), {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"rotation y turns z to x", matRotationY(pi / 2), {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"rotation z turns x to y", matRotationZ(pi / 2), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"rotation z by 30 degrees", matRotationZ(pi / 6), {1, 0, 0, 1}, {0.8660254f, 0.5f, 0, 1}},
        {"axis z is rotation z", matRotationAxis({0, 0, 5}, pi / 2), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"axis x is rotation x", matRotationAxis({-3, 0, 0}, pi / 2), {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"axis (1,1,1) by 120 degrees cycles the axes",
         matRotationAxis({1, 1, 1}, 2 * pi / 3),
         {1, 0, 0, 1},
         {0, 1, 0, 1}},
        {"translation then rotation",
         matMultiply(matTranslation(1, 0, 0), matRotationZ(pi / 2)),
         {0, 0, 0, 1},
         {0, 1, 0, 1}},
        {"rotation then translation",
         matMultiply(matRotationZ(pi / 2), matTranslation(1, 0, 0)),
         {0, 0, 0, 1},
         {1, 0, 0, 1}},
        {"perspective at the near plane",
         matPerspectiveFovLH(pi / 2, 2, 1, 3),
         {1, 1, 1, 1},
         {0.5f, 1, 0, 1}},
        {"perspective at the far plane",
         matPerspectiveFovLH(pi / 2, 2, 1, 3),
         {3, 3, 3, 1},
         {1.5f, 3, 3, 3}},
    };
    for (const TransformCase& c : cases) {
        Vec4 r = transform(c.in, c.matrix);
        // A tolerance is needed because pi is rounded to a float, so the cosine of a quarter turn
        // is not exactly zero.
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(r.z, c.expected.z, 1e-6f) << c.name;
        EXPECT_NEAR(r.w, c.expected.w, 1e-6f) << c.name;
    }
}

TEST(Math, PerspectiveHasTheLeftHandedLayout) {
    // The program's main projection: 75 degrees, 4:3, near 1, far 1024.
    Mat4 p = matPerspectiveFovLH(1.3089969f, 1.3333334f, 1.0f, 1024.0f);
    float yScale = 1.0f / std::tan(1.3089969f / 2.0f);
    EXPECT_NEAR(yScale, 1.3032254f, 1e-6f);
    // The 1 in row 2 copies view z into w, positive ahead of the viewer. Depth runs from 0 at z =
    // 1 to w at z = 1024.
    const float expected[4][4] = {{yScale / 1.3333334f, 0, 0, 0},
                                  {0, yScale, 0, 0},
                                  {0, 0, 1024.0f / 1023.0f, 1},
                                  {0, 0, -1024.0f / 1023.0f, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(p.m[i][j], expected[i][j]) << i << "," << j;
}

TEST(Math, RotationAxisKeepsItsAxisAndStaysOrthonormal) {
    // Any axis: the rotation keeps the axis itself and is orthonormal.
    Vec3 axis = {0.3f, -1.2f, 2.0f};
    Mat4 r = matRotationAxis(axis, 1.1f);
    // The axis is about 2.35 long, so its unit form is what the turned vector is compared with.
    Vec3 n = normalise(axis);
    Vec4 kept = transform({n.x, n.y, n.z, 0}, r);
    EXPECT_NEAR(kept.x, n.x, 1e-6f);
    EXPECT_NEAR(kept.y, n.y, 1e-6f);
    EXPECT_NEAR(kept.z, n.z, 1e-6f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rows i and j of the rotation part: each row has length 1 and is at right angles to
            // the others.
            float dot = r.m[i][0] * r.m[j][0] + r.m[i][1] * r.m[j][1] + r.m[i][2] * r.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6f);
        }
    EXPECT_EQ(r.m[3][3], 1.0f);
    EXPECT_EQ(r.m[0][3], 0.0f);
    EXPECT_EQ(r.m[3][0], 0.0f);
}

TEST(Math, NormaliseMultipliesByTheRoundedReciprocal) {
    Vec3 v = normalise({3, 4, 0});
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0.0f);
    // The reciprocal is rounded first: the product can differ from a division in the last bit.
    float r = 1.0f / std::sqrt(3.0f);
    Vec3 u = normalise({1, 1, 1});
    EXPECT_EQ(u.x, 1.0f * r);
    // The length is zero, so the reciprocal is infinite and 0 times infinity is NaN. Callers can't
    // expect a zero vector back.
    Vec3 zero = normalise({0, 0, 0});
    EXPECT_FALSE(std::isfinite(zero.x));
}

} // namespace
