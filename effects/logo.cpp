// The logo in the upper left, gently leaning and stretching; it reaches past the left and top
// edges of the screen and is cut there.
#include <cmath>

#include "effects/clip_space.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

void logoQuad(float t, GlyphVertex quad[4]) {
    const float c = 0.02f * std::sin(0.5f * t);
    const uint32_t white = 0xFFFFFFFF;
    quad[0] = {{c - 1.02f, 0.027272701f - c, 0.0f}, white, 0.0f, 1.0f};
    quad[1] = {{-1.02f - c, 1.05f + c, 0.0f}, white, 0.0f, 0.0f};
    quad[2] = {{-0.12f - c, 1.05f + c, 0.0f}, white, 1.0f, 0.0f};
    quad[3] = {{(c + 0.9f) - 1.02f, 0.027272701f - c, 0.0f}, white, 1.0f, 1.0f};
}

void drawLogo() {
    GlyphVertex quad[4];
    logoQuad(state.clock.sceneTime, quad);
    beginClipSpace();
    // The standing blend function (source alpha, one minus source alpha) lays the image's alpha
    // over the picture.
    gfxSetAlphaBlend(true);
    gfxSetTexture(state.gfx.logoTexture);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(GlyphVertex));
    gfxSetTexture(nullptr);
    gfxSetAlphaBlend(false);
    endClipSpace();
}
