// Vector and matrix helpers in Direct3D's convention.
//
// Mat4 is row-major and multiplies row vectors: v' = v x M. A product A x B applies A first.
// Every builder produces exactly the matrix of the Direct3D helper of the same purpose
// (left-handed perspective, translation, rotations, scaling), in 32-bit floats.
#pragma once

struct Vec3 {
    float x, y, z;
};

struct Mat4 {
    float m[4][4]; // m[row][column]; row 3 holds the translation
};

Mat4 matIdentity();
// Left-handed perspective: fovY in radians, aspect = width / height, clip z from 0 (near) to 1.
Mat4 matPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Mat4 matTranslation(float x, float y, float z);
Mat4 matRotationX(float angle);
Mat4 matRotationY(float angle);
Mat4 matRotationZ(float angle);
// Rotation about an arbitrary axis (normalised inside, as the Direct3D helper does).
Mat4 matRotationAxis(Vec3 axis, float angle);
Mat4 matScaling(float x, float y, float z);
// a x b: applies a first, then b.
Mat4 matMultiply(const Mat4& a, const Mat4& b);
// Element by element (so -0 equals 0, and a NaN equals nothing).
bool operator==(const Mat4& a, const Mat4& b);

// r = 1 / sqrt(x^2 + y^2 + z^2) rounded to a float, then each component times r.
// No guard: the zero vector gives non-finite components; callers that can meet it decide.
Vec3 normalise(Vec3 v);
