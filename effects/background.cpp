// The first picture on the back buffer: a full-screen quad whose corners glow in slowly drifting
// dark colours.
#include <cmath>

#include "effects/clip_space.h"
#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

namespace {

// One channel: |k sin(x)|, at most k of full brightness.
uint32_t glow(float k, float x) {
    return colourChannel(std::fabs(k * std::sin(x)));
}

} // namespace

void backgroundGradientQuad(float t, ColorVertex quad[4]) {
    const float s = 0.2f * t;
    const float s12 = 1.2f * s;
    const float s13 = 1.3f * s;
    const float s14 = 1.4f * s;
    const float s16 = 1.6f * s;
    const uint32_t a = 255;
    quad[0] = {-1.0f, -1.0f, 0.0f,
               argb(a, glow(0.4f, s12 + 5.6f), glow(0.3f, s16 + 4.5f), glow(0.2f, s13 + 2.2f))};
    quad[1] = {-1.0f, 1.0f, 0.0f,
               argb(a, glow(0.2f, s13 + 4.3f), glow(0.2f, s14 + 3.4f), glow(0.3f, s16 + 3.6f))};
    quad[2] = {
        1.0f, 1.0f, 0.0f,
        argb(a, glow(0.4f, 1.5f * s + 3.6f), glow(0.2f, s12 + 4.3f), glow(0.4f, s13 + 4.2f))};
    quad[3] = {1.0f, -1.0f, 0.0f,
               argb(a, glow(0.3f, s13 + 2.3f), glow(0.2f, s14 + 4.6f), glow(0.2f, s13 + 3.2f))};
}

void drawBackgroundGradient() {
    ColorVertex quad[4];
    backgroundGradientQuad(state.clock.sceneTime, quad);
    beginClipSpace();
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(ColorVertex));
    endClipSpace();
}
