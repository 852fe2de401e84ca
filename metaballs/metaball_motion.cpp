// The moving parts of the metaball pass: its field and grid, the phase and the ball paths.
#include <cmath>

#include "metaballs/metaballs.h"

namespace {

constexpr float isoLevel = 1.0f;
constexpr Vec3 gridLower{-4.0f, -4.0f, -4.0f}, gridUpper{4.0f, 4.0f, 4.0f};
constexpr int32_t gridCells = 24;
constexpr int32_t refinementSteps = 3;

} // namespace

MetaballScene::MetaballScene()
    : surface(&field, isoLevel, gridLower, gridUpper, gridCells, gridCells, gridCells,
              refinementSteps) {
    field.append({{0.0f, 0.0f, 0.0f}, 0.49f});
    field.append({{1.0f, 0.0f, 0.0f}, 1.44f});
    field.append({{0.0f, 1.0f, 0.0f}, 1.96f});
}

// k e^(-32 k) peaks 1/32 s after the accent: the phase then runs at 0.7 + 250 / (32 e), about
// 3.57 units per second, and is back within 1 % of 0.7 a quarter of a second later.
float advanceMetaballPhase(float phase, float sceneTime, float frameDelta, float accentTime) {
    float k = sceneTime - accentTime;
    return phase + frameDelta * 0.7f + 250.0f * k * std::exp(-32.0f * k) * frameDelta;
}

// Each coordinate is amplitude x sin(a G) x cos(b G); the three balls stay inside +-2.3.
void placeMetaballs(BallField& field, float phase) {
    struct Path {
        float amplitude;
        float sinRate[3], cosRate[3]; // x, y, z
    };
    static constexpr Path paths[3] = {
        {2.0f, {2.3f, 1.2f, 2.6f}, {0.4f, 1.3f, 1.5f}},
        {2.1f, {0.4f, 2.1f, 1.2f}, {1.2f, 1.2f, 0.8f}},
        {2.3f, {1.8f, 2.1f, 0.6f}, {0.6f, 1.5f, 2.3f}},
    };
    const float g = phase;
    for (int ball = 0; ball < 3; ++ball) {
        const Path& path = paths[ball];
        float c[3];
        for (int axis = 0; axis < 3; ++axis)
            c[axis] = path.amplitude * std::sin(path.sinRate[axis] * g) *
                      std::cos(path.cosRate[axis] * g);
        field.sources[ball].centre = {c[0], c[1], c[2]};
    }
}

Mat4 metaballPatternRotation(float sceneTime) {
    const float t = sceneTime;
    Vec3 axis{std::sin(t), std::cos(t), std::sin(2.0f * t)}; // normalised by matRotationAxis
    return matRotationAxis(axis, 4.0f * std::sin(1.2f * t) + 3.0f * std::cos(2.0f * t));
}
