// Two flat translucent quads: the black fade over the whole screen and the song list's highlight
// rectangle.
#include "effects/clip_space.h"
#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"

namespace {

void drawBlendedQuad(const ColorVertex quad[4]) {
    gfxSetAlphaBlend(true);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(ColorVertex));
    gfxSetAlphaBlend(false);
}

} // namespace

uint32_t fadeColor(float level) {
    // Clamped before the conversion: the same result as truncating first for every level, and
    // no out-of-range conversion for levels far outside 0..1.
    const float scaled = level * 255.0f;
    const uint32_t alpha = scaled >= 255.0f ? 255
                           : scaled > 0.0f  ? static_cast<uint32_t>(scaled)
                                            : 0;
    return argb(alpha, 0, 0, 0);
}

void drawFade(float level) {
    const uint32_t colour = fadeColor(level);
    // A little larger than the clip square on every side.
    const ColorVertex quad[4] = {{-1.1f, -1.1f, 0.0f, colour},
                                 {-1.1f, 1.1f, 0.0f, colour},
                                 {1.1f, 1.1f, 0.0f, colour},
                                 {1.1f, -1.1f, 0.0f, colour}};
    beginClipSpace();
    drawBlendedQuad(quad);
    endClipSpace();
}

void drawColorRect(float x0, float y0, float x1, float y1, uint32_t colour) {
    // Bottom-left, top-left, top-right, bottom-right: clockwise while y0 is the upper edge.
    const ColorVertex quad[4] = {{x0, y1, 0.0f, colour},
                                 {x0, y0, 0.0f, colour},
                                 {x1, y0, 0.0f, colour},
                                 {x1, y1, 0.0f, colour}};
    drawBlendedQuad(quad);
}
