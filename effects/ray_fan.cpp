// The sunburst behind the display's picture: 32 wedges in two alternating colours, white at the
// centre. The turning comes from the world transform the frame loop sets.
#include <cmath>

#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"

namespace {

ColorVertex rimPoint(float angle, uint32_t colour) {
    return {1.5f * std::sin(angle), 1.5f * std::cos(angle), 0.0f, colour};
}

uint32_t absSineColour(float red, float green, float blue) {
    return argb(255, colourChannel(std::fabs(std::sin(red))),
                colourChannel(std::fabs(std::sin(green))),
                colourChannel(std::fabs(std::sin(blue))));
}

} // namespace

void initRayFan() {
    state.effects.rayFan[0] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF};
    for (int i = 0; i < 32; ++i) {
        // Angles from +y toward +x, so each wedge runs clockwise on the screen and survives the
        // default culling.
        const float a = (static_cast<float>(i) * 0.03125f) * 6.2831855f;
        const float b = (static_cast<float>(i) * 0.03125f + 0.03125f) * 6.2831855f;
        const uint32_t colour = i % 2 == 0 ? 0xFFAAAAAA : 0xFF888888;
        state.effects.rayFan[1 + 2 * i] = rimPoint(a, colour);
        state.effects.rayFan[2 + 2 * i] = rimPoint(b, colour);
    }
}

void rayFanColors(float t, uint32_t& odd, uint32_t& even) {
    const float t06 = 0.6f * t;
    odd = absSineColour(t06 + 2.5f, 0.7f * t + 4.4f, t06 + 5.3f);
    even = absSineColour(t06 + 4.5f, 0.8f * t + 3.4f, 0.9f * t + 4.6f);
}

void setRayFanColors(uint32_t odd, uint32_t even) {
    for (int i = 0; i < 32; ++i) {
        const uint32_t colour = i % 2 == 0 ? even : odd;
        state.effects.rayFan[1 + 2 * i].colour = colour;
        state.effects.rayFan[2 + 2 * i].colour = colour;
    }
}

void drawRayFan() {
    gfxSetDepthTest(false);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    // 63 triangles: the 32 wedges and, between them, 31 without area.
    gfxDrawUP(GfxPrimitive::TriangleFan, 63, state.effects.rayFan, sizeof(ColorVertex));
    gfxSetDepthTest(true);
}
