// gfx-draw-cost: times a synthetic frame shaped like the intro's (256 small star draws with a new
// world matrix each and fog, 100 glyph quads with states toggled around each, a few full-screen
// quads, a 4-sample back buffer and a 512 x 512 target), with and without merging, and the floor
// (clears, one full-screen quad, the resolve). Prints `name: value` lines; not a test.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx.h"

namespace {

// Builds a star mesh, a font texture and an off-screen target once, then runs the same frame
// function in three ways and prints the mean times. The helpers draw from the file-level star
// array and texture pointers, so main must fill these before the first frame. Device state carries
// over from one draw to the next, which makes the order of calls inside a frame matter. Both
// per-draw figures use the merged run's draw count, because the two full runs issue the same
// calls.
struct GlyphVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

ColorVertex star[30];
GfxTexture* font;
GfxTexture* display;

// Resets all three transforms so that the corners are already clip-space positions. They stay
// reset, so a caller that wants a camera must set it afterwards.
void fullScreen(uint32_t colour) {
    ColorVertex q[4] = {
        {-1, -1, 0, colour}, {-1, 1, 0, colour}, {1, 1, 0, colour}, {1, -1, 0, colour}};
    gfxSetTransform(GfxTransform::World, matIdentity());
    gfxSetTransform(GfxTransform::View, matIdentity());
    gfxSetTransform(GfxTransform::Projection, matIdentity());
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, q, sizeof(ColorVertex));
}

void glyphs(int count, float t) {
    for (int i = 0; i < count; ++i) {
        // A row holds 100 glyphs, from x = -0.9 to 0.882; glyph 100 would start the next row, 0.1
        // lower.
        float x = -0.9f + 0.018f * float(i % 100), y = 0.5f - 0.1f * float(i / 100);
        GlyphVertex q[4] = {{x, y, 0, 0xFFFFFFFF, 0, 0.14f},
                            {x, y + 0.05f + 0.001f * t, 0, 0xFFFFFFFF, 0, 0},
                            {x + 0.02f, y + 0.05f, 0, 0xFFFFFFFF, 0.125f, 0},
                            {x + 0.02f, y, 0, 0xFFFFFFFF, 0.125f, 0.14f}};
        gfxSetCullMode(GfxCull::None);
        gfxSetAlphaBlend(true);
        gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
        gfxSetTexture(font);
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, q, sizeof(GlyphVertex));
        gfxSetTexture(nullptr);
        gfxSetAlphaBlend(false);
        gfxSetCullMode(GfxCull::CounterClockwise);
    }
}

void frame(float t, bool floorOnly) {
    Mat4 projection = matPerspectiveFovLH(1.3089969f, 1.3333334f, 1, 1024);
    gfxSetRenderTarget(gfxTextureSurface(display));
    gfxClear(0, 1, 0);
    if (!floorOnly) glyphs(60, t);
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0, 1, 0);
    gfxSetDepthTest(false);
    fullScreen(0xFF203040);
    if (!floorOnly) {
        gfxSetTransform(GfxTransform::Projection, projection);
        gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 1));
        gfxSetFog(true);
        gfxSetFogExp2(0.3f);
        for (int i = 0; i < 256; ++i) {
            // Star 0 lies at z = 6 and star 255 at about 0.023, so with the depth test off the far
            // ones are painted first. The view adds 1, which keeps the nearest just beyond the
            // near plane at 1.
            float z = 6.0f * float(256 - i) / 256.0f, g = 2.4f * float(i);
            // The left matrix applies first: a star turns about its own centre and only then moves
            // out to its place.
            Mat4 w = matMultiply(matScaling(1, 1, 0), matRotationZ(t + float(i)));
            w = matMultiply(w, matTranslation(1.5f * std::sin(g), 1.5f * std::cos(g), z));
            gfxSetTransform(GfxTransform::World, w);
            for (ColorVertex& v : star)
                v.colour = 0xFF000000u | uint32_t(i * 0x010101);
            gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
            gfxDrawUP(GfxPrimitive::TriangleList, 10, star, sizeof(ColorVertex));
        }
        gfxSetFog(false);
        glyphs(100, t);
        gfxSetAlphaBlend(true);
        // Relies on the blend factors that glyphs() left set; black at alpha 0x40 keeps about
        // three quarters of the picture.
        fullScreen(0x40000000);
        gfxSetAlphaBlend(false);
    }
    gfxSetDepthTest(true);
    gfxPresent();
}

double timeFrames(int frames, bool floorOnly) {
    frame(0, floorOnly); // warm-up: programs compiled, buffers sized
    // Keeps the warm-up's pending work out of the timing, as the finish after the loop brings the
    // timed frames' own work into it.
    gfxFinish();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame(float(i) * 0.016f, floorOnly);
    gfxFinish();
    std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    return ms.count() / frames;
}

} // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    std::string error;
    if (!gfxCreateHeadless(GfxConfig{}, error)) {
        std::fprintf(stderr, "gfx-draw-cost: %s\n", error.c_str());
        return 1;
    }
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 6; ++j) {
            // The five arms are 72 degrees apart, and the angle grows clockwise within a triangle,
            // so counter-clockwise culling keeps it.
            float a = float(k) * 1.2566371f + float(j % 3) * 0.3f;
            star[k * 6 + j] = {0.1f * std::sin(a), 0.1f * std::cos(a), 0, 0xFFFFFFFF};
        }
    font = gfxCreateTexture(320, 280, false);
    GfxLockedRect r = gfxLockTexture(font);
    for (int i = 0; i < 320 * 280; ++i)
        r.texels[i] = (i % 7) ? 0xFFFFFFFF : 0;
    gfxUnlockTexture(font);
    display = gfxCreateTexture(512, 512, true);

    double floorMs = timeFrames(frames, true);
    GfxStats before = gfxStats();
    double merged = timeFrames(frames, false);
    GfxStats after = gfxStats();
    gfxDevice.merging = false;
    double unmerged = timeFrames(frames, false);
    std::printf("floor_ms: %.3f\n", floorMs);
    std::printf("frame_ms: %.3f\n", merged);
    std::printf("frame_unmerged_ms: %.3f\n", unmerged);
    // The counters include the untimed warm-up frame, hence frames + 1. A full frame makes 60 + 1
    // + 256 + 100 + 1 = 418 draw calls.
    std::printf("draws_per_frame: %.0f\n", double(after.draws - before.draws) / (frames + 1));
    std::printf("gl_draws_per_frame: %.0f\n",
                double(after.glDraws - before.glDraws) / (frames + 1));
    std::printf("us_per_draw_merged: %.2f\n",
                (merged - floorMs) * 1000.0 / (double(after.draws - before.draws) / (frames + 1)));
    std::printf("us_per_draw_unmerged: %.2f\n",
                (unmerged - floorMs) * 1000.0 /
                    (double(after.draws - before.draws) / (frames + 1)));
    gfxDestroy();
    return 0;
}
