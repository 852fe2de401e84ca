// Blending, texture stage 0, sampler filtering, fog and point sprites.
#include <cmath>

#include "tests/gfx/gfx_fixture.h"

namespace {

GfxTexture* filledTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels) {
    GfxTexture* t = gfxCreateTexture(width, height, false);
    GfxLockedRect r = gfxLockTexture(t);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            r.texels[size_t(y) * size_t(r.pitch / 4) + x] = texels[size_t(y) * width + x];
    gfxUnlockTexture(t);
    return t;
}

struct BlendCase {
    const char* name;
    bool on, setFactors;
    GfxBlend source, destination;
    int red, blue; // the quad is red with alpha 128 over blue
};

TEST_F(GfxTest, Blending) {
    const BlendCase cases[] = {
        {"off", false, true, GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha, 255, 0},
        {"source alpha, inverse source alpha", true, true, GfxBlend::SourceAlpha,
         GfxBlend::InverseSourceAlpha, 128, 127},
        {"source alpha, one", true, true, GfxBlend::SourceAlpha, GfxBlend::One, 128, 255},
        {"factors one, zero until set", true, false, GfxBlend::One, GfxBlend::Zero, 255, 0},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfxDestroy();
        std::string error;
        ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error));
        GfxTexture* t = target(8, 0xFF0000FF);
        gfxSetAlphaBlend(c.on);
        if (c.setFactors) gfxSetBlendFactors(c.source, c.destination);
        drawQuad(-1, -1, 1, 1, 0.5f, 0x80FF0000);
        Picture p = read(t);
        EXPECT_NEAR(p.red(4, 4), c.red, 1);
        EXPECT_NEAR(p.blue(4, 4), c.blue, 1);
    }
}

// Colour = texture x vertex colour, alpha = the texture's alone; without a texture both come from
// the vertex.
TEST_F(GfxTest, StageZeroModulates) {
    GfxTexture* texel = filledTexture(1, 1, {0x80FFFF00});
    GfxTexture* t = target(8, 0x00000000);
    gfxSetTexture(texel);
    drawTexturedQuad(0x40FF8000);
    gfxSetTexture(nullptr);
    EXPECT_EQ(read(t).at(4, 4), 0x80FF8000u);
    drawTexturedQuad(0x40FF8000);
    EXPECT_EQ(read(t).at(4, 4), 0x40FF8000u);
}

// A black and a white texel stretched over 64 pixels. Pixel x samples u = x / 64 (Direct3D's
// pixel centres), texel centres sit at u = 0.25 and 0.75, and addressing wraps.
TEST_F(GfxTest, PointAndLinearFiltering) {
    GfxTexture* texels = filledTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    struct Probe {
        int x, point, linear;
    };
    const Probe probes[] = {{0, 0, 128},    {10, 0, 48},    {16, 0, 0},    {24, 0, 64},
                            {32, 255, 128}, {40, 255, 191}, {48, 255, 255}};
    for (GfxFilter filter : {GfxFilter::Point, GfxFilter::Linear}) {
        GfxTexture* t = target(64);
        gfxSetTexture(texels);
        if (filter == GfxFilter::Linear) gfxSetSamplerFilter(filter, filter);
        drawTexturedQuad();
        gfxSetTexture(nullptr);
        Picture p = read(t);
        for (const Probe& probe : probes)
            EXPECT_NEAR(p.red(probe.x, 8), filter == GfxFilter::Point ? probe.point : probe.linear,
                        2)
                << "x " << probe.x << (filter == GfxFilter::Point ? " point" : " linear");
    }
}

// Fog keeps exp(-(density x depth)^2) of the colour, depth taken in eye space.
TEST_F(GfxTest, ExponentialSquaredFogByEyeDepth) {
    GfxTexture* t = target(64);
    gfxSetTransform(GfxTransform::Projection, matPerspectiveFovLH(1.5707964f, 1, 0.5f, 100));
    gfxSetTransform(GfxTransform::View, matTranslation(0, 0, 1)); // eye depth = z + 1
    gfxSetFog(true);
    gfxSetFogExp2(0.3f);
    gfxSetDepthTest(false);
    const float depths[2] = {1.0f, 3.0f};
    for (int i = 0; i < 2; ++i) {
        float d = depths[i], z = d - 1;
        float x0 = i == 0 ? -d : 0, x1 = i == 0 ? 0 : d; // left half and right half
        drawQuad(x0, -d, x1, d, z, 0xFFFFFFFF);
    }
    gfxSetFog(false);
    Picture p = read(t);
    for (int i = 0; i < 2; ++i) {
        float f = std::exp(-(0.3f * depths[i]) * (0.3f * depths[i]));
        EXPECT_NEAR(p.red(i == 0 ? 16 : 48, 32), 255 * f, 1.0) << "depth " << depths[i];
        EXPECT_EQ(p.alpha(i == 0 ? 16 : 48, 32), 255);
    }
}

// Point scaling with factors 0, 0, 1: diameter = viewport height x size / distance from the eye.
// The texture spans each sprite with v = 0 at its top.
TEST_F(GfxTest, PointSpriteDiameterAndTexture) {
    GfxTexture* texels = filledTexture(1, 2, {0xFFFF0000, 0xFF00FF00});
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF000000, 1.0f, 0);
    gfxSetTransform(GfxTransform::Projection,
                    matPerspectiveFovLH(1.3089969f, 1.3333334f, 1.0f, 1024.0f));
    gfxSetTexture(texels);
    gfxSetPointSprites(true);
    gfxSetPointScale(true, 0, 0, 1);
    gfxSetPointSize(0.1f);
    ColorVertex points[2] = {{-2, 0, 4, 0xFFFFFFFF}, {4, 0, 8, 0xFFFFFFFF}};
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::PointList, 2, points, sizeof(ColorVertex));
    gfxSetPointSprites(false);
    gfxSetTexture(nullptr);
    gfxPresent();
    Picture p = read(gfxBackBuffer());
    auto lit = [&](int x, int y) { return p.red(x, y) + p.green(x, y) > 128; };
    struct Sprite {
        float distance; // from the eye, not the depth
        int x0, x1;     // the half of the picture where the sprite lies
    };
    for (Sprite s : {Sprite{std::sqrt(20.0f), 0, 512}, Sprite{std::sqrt(80.0f), 512, 1024}}) {
        SCOPED_TRACE(s.distance);
        int left = 1024, right = -1, top = 768, bottom = -1;
        for (int y = 0; y < 768; ++y)
            for (int x = s.x0; x < s.x1; ++x)
                if (lit(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        float diameter = 768 * 0.1f / s.distance;
        EXPECT_NEAR(right - left + 1, diameter, 1.0);
        EXPECT_NEAR(bottom - top + 1, diameter, 1.0);
        int centre = (left + right) / 2;
        EXPECT_GT(p.red(centre, top + 1), 200);
        EXPECT_LT(p.green(centre, top + 1), 50);
        EXPECT_GT(p.green(centre, bottom - 1), 200);
        EXPECT_LT(p.red(centre, bottom - 1), 50);
    }
}

} // namespace
