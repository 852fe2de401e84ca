// 256 five-pointed stars flying toward the viewer along a turning spiral that bends to the right
// with depth, fogged to black in the distance and swelling on the song's accent-B hits. No star
// keeps any state: each follows from its index, the scene time and the latest accent.
#include <algorithm>
#include <cmath>

#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

namespace {

constexpr int starCount = 256;

ColorVertex starPoint(float angle, float radius, uint32_t colour) {
    return {radius * std::sin(angle), radius * std::cos(angle), 0.0f, colour};
}

uint32_t shade(float factor, float red, float green, float blue) {
    const float scale = 255.0f * factor;
    return argb(255, static_cast<uint32_t>(scale * red), static_cast<uint32_t>(scale * green),
                static_cast<uint32_t>(scale * blue));
}

} // namespace

void initStarMesh() {
    for (int k = 0; k < 5; ++k) {
        const float a = static_cast<float>(k) * 1.2566371f;
        const float b = static_cast<float>(k + 1) * 1.2566371f;
        const float m = (a + b) * 0.5f;
        ColorVertex* record = state.effects.starMesh + 6 * k;
        // Inner triangle, then the point; both clockwise on the screen.
        record[0] = {0.0f, 0.0f, 0.0f, 0xFFCCCCCC};
        record[1] = starPoint(a, 0.05f, 0xFFEEEEEE);
        record[2] = starPoint(b, 0.05f, 0xFFEEEEEE);
        record[3] = starPoint(a, 0.05f, 0xFFEEEEEE);
        record[4] = starPoint(m, 0.1f, 0xFFFFFFFF);
        record[5] = starPoint(b, 0.05f, 0xFFEEEEEE);
    }
}

void setStarColors(uint32_t centre, uint32_t inner, uint32_t tip) {
    for (int k = 0; k < 5; ++k) {
        ColorVertex* record = state.effects.starMesh + 6 * k;
        record[0].colour = centre;
        record[1].colour = inner;
        record[2].colour = inner;
        record[3].colour = inner;
        record[4].colour = tip;
        record[5].colour = inner;
    }
}

StarPlacement starPlacement(int index, float t, float accentTime) {
    const float i = static_cast<float>(index);
    const float u = i / 256.0f;
    const float e = 0.01f * t + i;
    const float g = 2.4f * e;

    // Depth: p runs up through 256 once per trip, so z falls from 6 toward 0 and jumps back.
    const float p = std::fmod(54.0f * t + e, 256.0f);
    const float q = (256.0f - p) / 256.0f;
    const float z = 12.0f * (1.0f - 1.0f / (q * q + 1.0f));

    // Base size in 24 steps, plus the accent pulse (0 at the hit, largest an eighth of a second
    // later).
    const float d = t - accentTime;
    const float size = std::fmod(16.0f * u, 1.5f) + 0.5f + 20.0f * d * std::exp(-8.0f * d);
    const float spin = std::max((1.0f - size) * t, 0.0f);

    Mat4 world = matMultiply(matRotationZ(8.0f * spin + 0.5f * t + e),
                             matTranslation(1.5f * std::sin(g), 1.5f * std::cos(g), z));
    world = matMultiply(matScaling(size, size, 0.0f), world);
    world = matMultiply(world, matRotationZ(0.6f * t));
    world = matMultiply(world, matTranslation(0.5f * z, 0.0f, 0.0f));
    return {z, size, spin, world};
}

StarColors starColors(int index, float t) {
    // Pastel channels between 0.6 and 1 that run along the tunnel.
    const float v = 0.0328125f * static_cast<float>(index) + 1.4f * t;
    const float red = std::min(1.0f, 0.85f + 0.25f * std::sin(v + 0.2f));
    const float green = std::min(1.0f, 0.85f + 0.25f * std::sin(1.2f * v + 2.3f));
    const float blue = std::min(1.0f, 0.85f + 0.25f * std::sin(1.8f * v + 1.2f));
    return {shade(0.8f, red, green, blue), shade(0.9f, red, green, blue),
            shade(1.0f, red, green, blue)};
}

void drawStarTunnel() {
    gfxSetDepthTest(false);
    gfxSetFog(true);
    gfxSetFogExp2(0.3f);
    const float t = state.clock.sceneTime;
    for (int i = 0; i < starCount; ++i) {
        // The accent time is written by the mixing thread: read afresh for every star.
        const StarPlacement placement = starPlacement(i, t, state.music.accentTimeB);
        gfxSetTransform(GfxTransform::World, placement.world);
        const StarColors colors = starColors(i, t);
        setStarColors(colors.centre, colors.inner, colors.tip);
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
        gfxDrawUP(GfxPrimitive::TriangleList, 10, state.effects.starMesh, sizeof(ColorVertex));
    }
    gfxSetFog(false);
    gfxSetDepthTest(true);
}
