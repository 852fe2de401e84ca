// The music visualiser: two translucent strips along the bottom and top edges, each with a row of
// 60 spinning squares, one per note 30..89 (moved by noteBarShift for the user's own modules). A
// hit swells its squares and swings their colour toward the complement of the frame's base colour.
#include <algorithm>
#include <cmath>

#include "effects/clip_space.h"
#include "effects/colour.h"
#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"

namespace {

constexpr int squareCount = 120;
constexpr int rowLength = 60;
constexpr int lowestNote = 30;

// m of the hit's pull toward the complement; m = 0.25 at rest.
uint32_t mix(float m, float base) {
    return colourChannel(m * (1.0f - base) + (1.0f - m) * base);
}

} // namespace

void updateNoteSquares() {
    const float t = state.clock.sceneTime;
    const float cr = std::fabs(std::sin(0.24f * t + 2.3f));
    const float cg = std::fabs(std::sin(0.22f * t + 3.5f));
    const float cb = std::fabs(std::sin(0.23f * t + 6.7f));
    // The user's own modules move the window to where their notes lie; kept inside 0..119.
    const int shift = std::clamp(int(state.music.noteBarShift), -lowestNote, 119 - 89);

    for (int j = 0; j < squareCount; ++j) {
        const int k = j % rowLength;
        const bool bottom = j < rowLength;
        const float o = (static_cast<float>(j) * 0.016666668f) * (bottom ? 1.0f : -1.0f);
        const float y0 = bottom ? -1.0f + 0.075f : 0.85f + 0.075f;
        const float x0 =
            static_cast<float>(k + 1) * 0.013114754f + static_cast<float>(k) * 0.02f - 1.0f;

        const float dt = t - state.music.noteHitTime[lowestNote + shift + k];
        const float h = (15.0f * dt * std::exp(-8.0f * dt) + 0.25f) * 0.02f;
        const float w = h + 0.01f * (std::sin(8.0f * o + 5.0f * t) + 1.0f);
        const float r = 3.0f * t + 8.0f * o;
        const float cosR = std::cos(r);
        const float sinR = std::sin(r);
        // Taller by 4/3 in clip space, so that the square is square on the 4:3 screen.
        const float wy = w * 1.3333334f;

        const float m = 50.0f * h;
        const uint32_t colour = argb(0xBF, mix(m, cr), mix(m, cg), mix(m, cb));
        auto corner = [&](float x, float y) {
            return ColorVertex{(x * cosR - y * sinR) * w + x0, (x * sinR + y * cosR) * wy + y0,
                               0.0f, colour};
        };
        const ColorVertex a = corner(-1.0f, -1.0f);
        const ColorVertex b = corner(-1.0f, 1.0f);
        const ColorVertex c = corner(1.0f, -1.0f);
        const ColorVertex d = corner(1.0f, 1.0f);
        ColorVertex* square = state.effects.noteSquares + 6 * j;
        square[0] = a;
        square[1] = b;
        square[2] = d;
        square[3] = a;
        square[4] = d;
        square[5] = c;
    }
}

void drawNoteBars() {
    constexpr uint32_t strip = 0x88FFFFFF;
    const ColorVertex bottomStrip[4] = {{-1.0f, -1.0f, 0.0f, strip},
                                        {-1.0f, -0.85f, 0.0f, strip},
                                        {1.0f, -0.85f, 0.0f, strip},
                                        {1.0f, -1.0f, 0.0f, strip}};
    const ColorVertex topStrip[4] = {{1.0f, 1.0f, 0.0f, strip},
                                     {1.0f, 0.85f, 0.0f, strip},
                                     {-1.0f, 0.85f, 0.0f, strip},
                                     {-1.0f, 1.0f, 0.0f, strip}};
    beginClipSpace();
    gfxSetAlphaBlend(true);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    // Strips first, so the squares always lie on top of them.
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, bottomStrip, sizeof(ColorVertex));
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, topStrip, sizeof(ColorVertex));
    gfxDrawUP(GfxPrimitive::TriangleList, 2 * squareCount, state.effects.noteSquares,
              sizeof(ColorVertex));
    gfxSetAlphaBlend(false);
    endClipSpace();
}
