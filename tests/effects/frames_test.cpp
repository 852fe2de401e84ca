// The passes on a real headless device: pixel probes of the back buffer, and, when
// EFFECTS_FRAME_DIR names a folder, the pictures written there as PNGs to look at.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "platform/gfx/gfx.h"
#include "platform/png/png.h"
#include "scene/state.h"
#include "tests/effects/test_support.h"

namespace {

constexpr uint32_t logoColour = 0xFFE02020;

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[3], p[0], p[1], p[2]};
    }
    bool black() const {
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] || rgba[i + 1] || rgba[i + 2]) return false;
        return true;
    }
};

GfxTexture* makeTexture(uint32_t width, uint32_t height, uint32_t (*texel)(uint32_t, uint32_t)) {
    GfxTexture* texture = gfxCreateTexture(width, height, false);
    GfxLockedRect rect = gfxLockTexture(texture);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rect.texels) +
                                                    size_t(y) * size_t(rect.pitch));
        for (uint32_t x = 0; x < width; ++x)
            row[x] = texel(x, y);
    }
    gfxUnlockTexture(texture);
    return texture;
}

// The logo stand-in: opaque on its left three quarters, transparent on the rest and on a thin
// left border (addressing wraps, so the right edge filters in the left column).
uint32_t logoTexel(uint32_t x, uint32_t) {
    return x >= 2 && x < 351 ? logoColour : 0x00FFFFFF;
}

// White, opaque at the centre and falling off as a cone to transparent at the edge.
uint32_t glowTexel(uint32_t x, uint32_t y) {
    const float u = float(x) / 32.0f - 1.0f, v = float(y) / 32.0f - 1.0f;
    const float a = std::max(0.0f, 1.0f - std::sqrt(u * u + v * v));
    return uint32_t(a * 255.0f) << 24 | 0xFFFFFF;
}

class Frames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error)) << error;
        state.gfx.backBuffer = gfxBackBuffer();
        state.gfx.mainProjection = matPerspectiveFovLH(1.3089969f, 1.3333334f, 1.0f, 1024.0f);
        state.gfx.squareProjection = matPerspectiveFovLH(1.3089969f, 1.0f, 1.0f, 1024.0f);
        state.gfx.displayTexture = gfxCreateTexture(512, 512, true);
        state.gfx.displaySurface = gfxTextureSurface(state.gfx.displayTexture);
        state.gfx.logoTexture = makeTexture(468, 484, logoTexel);
        state.gfx.glowTexture = makeTexture(64, 64, glowTexel);
        // The standing state: lighting off, the standing blend function, linear filtering.
        gfxSetLighting(false);
        gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
        gfxSetSamplerFilter(GfxFilter::Linear, GfxFilter::Linear);
        initRayFan();
        initStarMesh();
    }
    static void TearDownTestSuite() {
        state.gfx = {};
        gfxDestroy();
    }
    void SetUp() override {
        for (auto& hit : state.music.noteHitTime)
            hit = 0.0f;
        state.music.accentTimeB = 0.0f;
    }

    static void beginFrame(float t, uint32_t clearColour = 0x00000000) {
        state.clock.sceneTime = t;
        gfxSetRenderTarget(state.gfx.backBuffer);
        gfxSetTransform(GfxTransform::Projection, state.gfx.mainProjection);
        gfxClear(clearColour, 1.0f, 0);
        gfxBeginScene();
    }
    static Picture endFrame(const char* name) {
        gfxEndScene();
        gfxPresent();
        return read(state.gfx.backBuffer, name);
    }
    static Picture read(GfxSurface* surface, const char* name) {
        Picture p;
        gfxReadTarget(surface, p.rgba, p.width, p.height);
        if (const char* dir = std::getenv("EFFECTS_FRAME_DIR")) {
            std::string error;
            EXPECT_TRUE(pngWriteRgba(std::string(dir) + "/" + name + ".png", p.rgba.data(),
                                     uint32_t(p.width), uint32_t(p.height), error))
                << error;
        }
        return p;
    }

    // Stage B's effects in their order, without the model and the song list.
    static void drawStageB(float fadeLevel) {
        drawBackgroundGradient();
        gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 1));
        drawStarTunnel();
        gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 5));
        gfxSetTransform(GfxTransform::World, matRotationY(0.3f));
        drawSparkles();
        updateNoteSquares();
        drawNoteBars();
        drawLogo();
        if (fadeLevel >= 0.0f && fadeLevel <= 1.0f) drawFade(fadeLevel);
    }
};

void expectNear(Rgba actual, Rgba expected, int tolerance, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(int(actual.r), int(expected.r), tolerance);
    EXPECT_NEAR(int(actual.g), int(expected.g), tolerance);
    EXPECT_NEAR(int(actual.b), int(expected.b), tolerance);
}

TEST_F(Frames, FadeIsFullyBlackOnTheFirstFrameAndGoneAfterTwoSeconds) {
    beginFrame(0.0f);
    drawStageB(1.0f);
    EXPECT_TRUE(endFrame("first-frame").black());

    // Half-way through the fade-in the picture shows at half its brightness.
    beginFrame(1.0f);
    drawStageB(-1.0f);
    const Picture clear = endFrame("one-second-unfaded");
    beginFrame(1.0f);
    drawStageB(0.5f);
    const Picture half = endFrame("one-second");
    const Rgba c = clear.at(800, 400), h = half.at(800, 400);
    expectNear(h, {255, c.r * 128 / 255, c.g * 128 / 255, c.b * 128 / 255}, 2, "half faded");

    // After two seconds the frame loop no longer draws the quad: the picture is not black.
    beginFrame(2.0f);
    drawStageB(1.0f - 0.5f * 2.0f - 0.01f);
    const Picture shown = endFrame("two-seconds");
    EXPECT_FALSE(shown.black());
    ColorVertex gradient[4];
    backgroundGradientQuad(2.0f, gradient);
    expectNear(shown.at(1020, 380), channels(gradient[2].colour), 40, "gradient on the right");
}

TEST_F(Frames, GradientCornersAtTimeZero) {
    beginFrame(0.0f, 0xFFFFFFFF);
    drawBackgroundGradient();
    const Picture p = endFrame("gradient");
    ColorVertex quad[4];
    backgroundGradientQuad(0.0f, quad);
    // Clip -1 falls on the centres of the left column and the top row (pixel centres on whole
    // coordinates), so those are half covered: the corners are probed one pixel in.
    expectNear(p.at(1, 766), {255, 64, 74, 41}, 1, "bottom-left");
    expectNear(p.at(1, 1), channels(quad[1].colour), 1, "top-left");
    expectNear(p.at(1022, 1), channels(quad[2].colour), 1, "top-right");
    expectNear(p.at(1022, 766), channels(quad[3].colour), 1, "bottom-right");
    expectNear(p.at(1023, 767), channels(quad[3].colour), 1, "bottom-right, fully covered");
    // Half-way along the bottom edge, the mean of its two corners.
    const Rgba bl = channels(quad[0].colour), br = channels(quad[3].colour);
    expectNear(p.at(512, 766), {255, (bl.r + br.r) / 2, (bl.g + br.g) / 2, (bl.b + br.b) / 2}, 1,
               "bottom middle");
}

TEST_F(Frames, NoteStripsRunAlongBothEdges) {
    beginFrame(0.0f);
    updateNoteSquares();
    drawNoteBars();
    const Picture p = endFrame("note-bars");
    // White at alpha 136 over black, clear of the squares near the outer edges.
    for (int x : {5, 300, 700, 1018}) {
        expectNear(p.at(x, 764), {255, 136, 136, 136}, 1, "bottom strip");
        expectNear(p.at(x, 3), {255, 136, 136, 136}, 1, "top strip");
        expectNear(p.at(x, 384), {255, 0, 0, 0}, 0, "middle");
        expectNear(p.at(x, 700), {255, 0, 0, 0}, 0, "above the bottom strip");
        expectNear(p.at(x, 66), {255, 0, 0, 0}, 0, "below the top strip");
    }
    // Square 0 (note 30) at the left of the bottom row: its colour at alpha 191 over the strip.
    const Rgba square = channels(state.effects.noteSquares[0].colour);
    const auto over = [](uint32_t c) { return (c * 191 + 136 * 64) / 255; };
    expectNear(p.at(7, 739), {255, over(square.r), over(square.g), over(square.b)}, 2, "square 0");
    // Square 119 (note 89) at the right of the top row.
    EXPECT_NE(p.at(1007, 29), (Rgba{255, 136, 136, 136}));
}

TEST_F(Frames, LogoAtTheUpperLeft) {
    beginFrame(0.0f, 0xFF203040);
    drawLogo();
    const Picture p = endFrame("logo");
    const Rgba background{255, 0x20, 0x30, 0x40};
    // The quad spans pixels 0..450 across and 0..373 down; the image's right quarter is
    // transparent.
    expectNear(p.at(5, 5), channels(logoColour), 1, "upper-left corner");
    expectNear(p.at(300, 360), channels(logoColour), 1, "lower part");
    expectNear(p.at(420, 100), background, 1, "transparent part");
    expectNear(p.at(600, 100), background, 0, "right of the logo");
    expectNear(p.at(100, 390), background, 0, "below the logo");
}

TEST_F(Frames, SparklesGlowAdditivelyAndHideBehindNearerDepth) {
    const Mat4 view = matTranslation(0, 0, 5);
    beginFrame(0.0f, 0xFF404040);
    gfxSetTransform(GfxTransform::View, view);
    gfxSetTransform(GfxTransform::World, matIdentity());
    drawSparkles();
    const Picture open = endFrame("sparkles");
    // Point 0 sits at (0, 2.5, 0): at depth 5 it shows at 768 x 0.1 / 5, about 15 pixels wide,
    // around pixel (512, 134), added onto the grey.
    const Rgba centre = open.at(511, 133);
    EXPECT_GT(centre.r, 0x40u + 60);
    EXPECT_GT(centre.g, 0x40u + 60);
    EXPECT_GT(centre.b, 0x40u + 60);
    expectNear(open.at(511, 100), {255, 0x40, 0x40, 0x40}, 1, "above the point");

    // Something nearer the eye already in the depth buffer hides the point.
    beginFrame(0.0f, 0xFF404040);
    gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 3));
    gfxSetTransform(GfxTransform::World, matIdentity());
    const ColorVertex cover[4] = {{-1, 0.5f, 0, 0xFF000000},
                                  {-1, 2, 0, 0xFF000000},
                                  {1, 2, 0, 0xFF000000},
                                  {1, 0.5f, 0, 0xFF000000}};
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, cover, sizeof(ColorVertex));
    gfxSetTransform(GfxTransform::View, view);
    drawSparkles();
    const Picture hidden = endFrame("sparkles-hidden");
    expectNear(hidden.at(511, 133), {255, 0, 0, 0}, 0, "behind the cover");
}

TEST_F(Frames, RayFanFillsTheDisplayFromAWhiteCentre) {
    state.clock.sceneTime = 0.0f;
    gfxSetRenderTarget(state.gfx.displaySurface);
    gfxSetTransform(GfxTransform::Projection, state.gfx.squareProjection);
    gfxClear(0x00000000, 1.0f, 0);
    gfxBeginScene();
    gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 1));
    gfxSetTransform(GfxTransform::World, matRotationZ(0.0f));
    uint32_t odd = 0, even = 0;
    rayFanColors(0.0f, odd, even);
    setRayFanColors(odd, even);
    drawRayFan();
    gfxEndScene();
    const Picture p = read(state.gfx.displaySurface, "ray-fan");
    expectNear(p.at(256, 256), {255, 255, 255, 255}, 3, "centre");
    // Straight up from the centre at the top edge lies the start of wedge 0 (even colour); a
    // little to the left, the end of wedge 31 (odd colour). Both are about half-way from white
    // at a distance of about 0.77 of the rim's 1.5.
    const auto blend = [](uint32_t c, double f) { return uint32_t(255 - (255 - int(c)) * f); };
    const double f = 0.767 / 1.5;
    const Rgba e = channels(even), o = channels(odd);
    expectNear(p.at(262, 2), {255, blend(e.r, f), blend(e.g, f), blend(e.b, f)}, 8, "wedge 0");
    expectNear(p.at(250, 2), {255, blend(o.r, f), blend(o.g, f), blend(o.b, f)}, 8, "wedge 31");
}

// Stage A clears only depth: the fan must leave no texel of the display with the clear colour at
// any turn, and write opaque alpha everywhere.
TEST_F(Frames, RayFanCoversEveryTexelOpaquelyAtEveryTurn) {
    gfxSetRenderTarget(state.gfx.displaySurface);
    gfxSetTransform(GfxTransform::Projection, state.gfx.squareProjection);
    gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 1));
    for (float turn : {0.0f, 0.049f, 0.0982f, 0.3f, 1.0f, 2.5f}) {
        SCOPED_TRACE(turn);
        gfxClear(0x00FF00FF, 1.0f, 0); // a transparent marker that the fan never draws
        gfxBeginScene();
        gfxSetTransform(GfxTransform::World, matRotationZ(turn));
        uint32_t odd = 0, even = 0;
        rayFanColors(turn, odd, even);
        setRayFanColors(odd, even);
        drawRayFan();
        gfxEndScene();
        const Picture p = read(state.gfx.displaySurface, "ray-fan-turned");
        int uncovered = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i + 3] != 255) uncovered++;
        EXPECT_EQ(uncovered, 0);
    }
}

TEST_F(Frames, WholeStageBInOrder) {
    // A frame some seconds in with an accent just heard and a note just struck: stars, the
    // swarm, the bars, the logo; the look is for the eye, the probes check the layers' order.
    state.music.accentTimeB = 9.9f;
    state.music.noteHitTime[60] = 9.9f;
    beginFrame(10.0f);
    drawStageB(-1.0f);
    const Picture p = endFrame("stage-b");
    EXPECT_FALSE(p.black());
    // The logo lies over the top strip; the strip over the stars.
    expectNear(p.at(5, 5), channels(logoColour), 1, "logo over the strip");
    const Rgba strip = p.at(1018, 764);
    EXPECT_GE(strip.r, 136u);
    EXPECT_GE(strip.g, 136u);
}

} // namespace
