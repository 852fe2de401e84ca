// Matrix helpers with the exact formulas of the Direct3D helpers, in 32-bit floats.
#include "platform/gfx/math.h"

#include <cmath>

Mat4 matIdentity() {
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// yScale = cot(fovY / 2), xScale = yScale / aspect; z' = zf / (zf - zn) z - zn zf / (zf - zn),
// w' = z: clip z runs 0..w from the near plane to the far plane.
Mat4 matPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    Mat4 r{};
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Mat4 matTranslation(float x, float y, float z) {
    Mat4 r = matIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// Rotations for row vectors: a positive angle turns y towards z (about x), z towards x (about y)
// and x towards y (about z), clockwise when looking along the axis towards the origin. Each turns
// axis a towards axis b: [a][a] = [b][b] = c, [a][b] = s, [b][a] = -s.
static Mat4 planeRotation(int a, int b, float angle) {
    Mat4 r = matIdentity();
    float c = std::cos(angle), s = std::sin(angle);
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}

Mat4 matRotationX(float angle) {
    return planeRotation(1, 2, angle);
}
Mat4 matRotationY(float angle) {
    return planeRotation(2, 0, angle);
}
Mat4 matRotationZ(float angle) {
    return planeRotation(0, 1, angle);
}

// Rodrigues' rotation for row vectors about the normalised axis n: with c = cos, s = sin and
// d = 1 - c, element [i][j] = d n_i n_j + c (i = j) and -/+ s n_k off the diagonal.
Mat4 matRotationAxis(Vec3 axis, float angle) {
    Vec3 n = normalise(axis);
    float s = std::sin(angle), c = std::cos(angle), d = 1.0f - c;
    Mat4 r = matIdentity();
    r.m[0][0] = d * n.x * n.x + c;
    r.m[1][0] = d * n.x * n.y - s * n.z;
    r.m[2][0] = d * n.x * n.z + s * n.y;
    r.m[0][1] = d * n.y * n.x + s * n.z;
    r.m[1][1] = d * n.y * n.y + c;
    r.m[2][1] = d * n.y * n.z - s * n.x;
    r.m[0][2] = d * n.z * n.x - s * n.y;
    r.m[1][2] = d * n.z * n.y + s * n.x;
    r.m[2][2] = d * n.z * n.z + c;
    return r;
}

Mat4 matScaling(float x, float y, float z) {
    Mat4 r{};
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

Mat4 matMultiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != b.m[i][j]) return false;
    return true;
}

Vec3 normalise(Vec3 v) {
    float r = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * r, v.y * r, v.z * r};
}
