// Small helpers shared by the effects tests.
#pragma once

#include <cstdint>

#include "effects/effects.h"
#include "platform/gfx/math.h"

struct Rgba {
    uint32_t a, r, g, b;
    bool operator==(const Rgba&) const = default;
};

inline Rgba channels(uint32_t colour) {
    return {colour >> 24, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
}

// Row vector times matrix, as the device transforms a point.
inline Vec3 transformPoint(Vec3 v, const Mat4& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Twice the signed area of a triangle as seen with y up: negative when clockwise. yScale turns
// clip units into pixels on a 4:3 screen where that matters.
inline float signedArea(const ColorVertex& a, const ColorVertex& b, const ColorVertex& c,
                        float yScale = 1.0f) {
    return (b.x - a.x) * (c.y - a.y) * yScale - (b.y - a.y) * yScale * (c.x - a.x);
}
