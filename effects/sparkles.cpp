// A swarm of glowing points winding around the player model on a spiral over an ellipsoid, drawn
// additively as point sprites in the model's own space, so that the model's depth hides the
// points behind it.
#include <cmath>

#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

namespace {

constexpr int pointCount = 256;

uint32_t pale(float x) {
    return colourChannel(std::fabs(0.25f * std::sin(x) + 0.75f));
}

} // namespace

void fillSparklePoints(float t) {
    const float a = 0.4f * t;
    const float b = 0.3f * t;
    // Both spreads breathe: the azimuth between 10 and 90 radians, the polar one between 1 and 7.
    const float azimuthSpread = 40.0f * std::sin(a) + 50.0f;
    const float polarSpread = 3.0f * std::cos(0.7f * t) + 4.0f;
    const float b12 = 1.2f * b;
    const float b16 = 1.6f * b;
    const float b13 = 1.3f * b;
    for (int i = 0; i < pointCount; ++i) {
        const float f = static_cast<float>(i) * 0.003921569f; // i / 255; exactly 1 for the last
        const float e = 0.1f * f;
        const float phi = azimuthSpread * f + b;
        const float theta = polarSpread * f + a;
        const float ring = 1.5f * std::sin(theta);
        state.effects.sparklePoints[i] = {
            ring * std::cos(phi), 2.5f * std::cos(theta), ring * std::sin(phi),
            argb(0xBF, pale(b12 + e + 5.6f), pale(b16 + 0.2f * f + 4.5f), pale(b13 + e + 2.2f))};
    }
}

void drawSparkles() {
    fillSparklePoints(state.clock.sceneTime);
    gfxSetTexture(state.gfx.glowTexture);
    // The model's depth hides the points behind it; the points never hide each other but add up.
    gfxSetDepthWrite(false);
    gfxSetAlphaBlend(true);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::One);
    // Diameter in pixels = viewport height x 0.1 / eye distance.
    gfxSetPointSprites(true);
    gfxSetPointScale(true, 0.0f, 0.0f, 1.0f);
    gfxSetPointSize(0.1f);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::PointList, pointCount, state.effects.sparklePoints,
              sizeof(ColorVertex));
    gfxSetPointSprites(false);
    gfxSetAlphaBlend(false);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
    gfxSetDepthWrite(true);
    gfxSetTexture(nullptr);
}
