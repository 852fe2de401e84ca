// A headless device for each test, and helpers that draw clip-space quads and read pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"

struct TexVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A read-back target: pixels as 0xAARRGGBB words, row 0 at the top.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    int red(int x, int y) const { return int(at(x, y) >> 16 & 0xFF); }
    int green(int x, int y) const { return int(at(x, y) >> 8 & 0xFF); }
    int blue(int x, int y) const { return int(at(x, y) & 0xFF); }
    int alpha(int x, int y) const { return int(at(x, y) >> 24); }
};

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error)) << error;
        gfxSetLighting(false);
    }
    void TearDown() override { gfxDestroy(); }

    // A render-target texture made the current target, cleared.
    GfxTexture* target(uint32_t size, uint32_t clearColour = 0xFF000000) {
        GfxTexture* t = gfxCreateTexture(size, size, true);
        gfxSetRenderTarget(gfxTextureSurface(t));
        gfxClear(clearColour, 1.0f, 0);
        return t;
    }

    static Picture read(GfxSurface* surface) {
        Picture p;
        gfxReadTarget(surface, p.rgba, p.width, p.height);
        return p;
    }
    static Picture read(GfxTexture* texture) { return read(gfxTextureSurface(texture)); }

    // A quad in clip space (identity transforms), wound clockwise on the screen unless asked.
    static void drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t colour,
                         bool clockwise = true) {
        ColorVertex v[4] = {
            {x0, y0, z, colour}, {x0, y1, z, colour}, {x1, y1, z, colour}, {x1, y0, z, colour}};
        if (!clockwise) std::swap(v[1], v[3]);
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, v, sizeof(ColorVertex));
    }

    // A textured full-target quad, texture v = 0 along its top edge.
    static void drawTexturedQuad(uint32_t colour = 0xFFFFFFFF) {
        TexVertex v[4] = {{-1, -1, 0, colour, 0, 1},
                          {-1, 1, 0, colour, 0, 0},
                          {1, 1, 0, colour, 1, 0},
                          {1, -1, 0, colour, 1, 1}};
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, v, sizeof(TexVertex));
    }

    static void identityTransforms() {
        gfxSetTransform(GfxTransform::World, matIdentity());
        gfxSetTransform(GfxTransform::View, matIdentity());
        gfxSetTransform(GfxTransform::Projection, matIdentity());
    }
};
