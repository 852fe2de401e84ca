/*
 * Calls backgroundGradientQuad and logoQuad with a scene time and checks the four vertices each
 * writes into the caller's array, without setting up a device. Both builders start at the
 * bottom-left corner and go round clockwise, so corners 0-1-2 and 0-2-3 are the two triangles of a
 * fan, and several checks guard that order. The rest compare colours, positions and texture
 * coordinates with worked values at chosen times.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "tests/effects/test_support.h"

namespace {

TEST(BackgroundGradient, CornersAtTimeZero) {
    ColorVertex quad[4];
    backgroundGradientQuad(0.0f, quad);
    // trunc(255 |k sin x|) with s = 0.
    EXPECT_EQ(channels(quad[0].colour), (Rgba{255, 64, 74, 41}));
    EXPECT_EQ(channels(quad[1].colour), (Rgba{255, 46, 13, 33}));
    EXPECT_EQ(channels(quad[2].colour), (Rgba{255, 45, 46, 88}));
    EXPECT_EQ(channels(quad[3].colour), (Rgba{255, 57, 50, 2}));
}

TEST(BackgroundGradient, CoversTheClipSquareClockwise) {
    ColorVertex quad[4];
    backgroundGradientQuad(3.0f, quad);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, corners[i][0]);
        EXPECT_EQ(quad[i].y, corners[i][1]);
        EXPECT_EQ(quad[i].z, 0.0f);
    }
    // With y pointing up, a negative area means clockwise. For the first triangle the edges (0, 2)
    // and (2, 2) give 0 * 2 - 2 * 2 = -4.
    EXPECT_LT(signedArea(quad[0], quad[1], quad[2]), 0.0f);
    EXPECT_LT(signedArea(quad[0], quad[2], quad[3]), 0.0f);
}

TEST(BackgroundGradient, StaysDarkAndDrifts) {
    uint32_t first[4];
    for (float t = 0.0f; t < 200.0f; t += 0.7f) {
        ColorVertex quad[4];
        backgroundGradientQuad(t, quad);
        for (int i = 0; i < 4; ++i) {
            const Rgba c = channels(quad[i].colour);
            ASSERT_EQ(c.a, 255u);
            ASSERT_LE(c.r, 102u);
            ASSERT_LE(c.g, 102u);
            ASSERT_LE(c.b, 102u);
            // The loop starts at exactly 0, so first is filled on the first pass, before the drift
            // check below reads it.
            if (t == 0.0f) first[i] = quad[i].colour;
        }
    }
    ColorVertex later[4];
    backgroundGradientQuad(5.0f, later);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(later[i].colour, first[i]) << i;
}

TEST(Logo, QuadAtRest) {
    GlyphVertex quad[4];
    logoQuad(0.0f, quad);
    // v is 1 on the lower edge and 0 on the upper one, so the image's first row lands at the top
    // of the quad.
    const struct {
        float x, y, u, v;
    } expected[4] = {{-1.02f, 0.027272701f, 0, 1},
                     {-1.02f, 1.05f, 0, 0},
                     {-0.12f, 1.05f, 1, 0},
                     {-0.12f, 0.027272701f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quad[i].position.x, expected[i].x);
        EXPECT_FLOAT_EQ(quad[i].position.y, expected[i].y);
        EXPECT_EQ(quad[i].position.z, 0.0f);
        EXPECT_EQ(quad[i].u, expected[i].u);
        EXPECT_EQ(quad[i].v, expected[i].v);
        EXPECT_EQ(quad[i].diffuse, 0xFFFFFFFFu);
    }
    // About 461 by 393 pixels on the 1024 x 768 back buffer.
    EXPECT_NEAR((quad[2].position.x - quad[1].position.x) * 512.0f, 461.0f, 0.5f);
    // Clip space is 2 units high, so one unit is 384 pixels: 1.0227273 * 384 is about 392.7.
    EXPECT_NEAR((quad[1].position.y - quad[0].position.y) * 384.0f, 393.0f, 0.5f);
}

TEST(Logo, LeansWithTheWobble) {
    // At T = pi, c = 0.02: the bottom edge moves right and down, the top edge left and up.
    GlyphVertex rest[4], leaning[4];
    logoQuad(0.0f, rest);
    logoQuad(3.14159265f, leaning);
    for (int i : {0, 3}) {
        EXPECT_NEAR(leaning[i].position.x - rest[i].position.x, 0.02f, 1e-6);
        EXPECT_NEAR(leaning[i].position.y - rest[i].position.y, -0.02f, 1e-6);
    }
    for (int i : {1, 2}) {
        EXPECT_NEAR(leaning[i].position.x - rest[i].position.x, -0.02f, 1e-6);
        EXPECT_NEAR(leaning[i].position.y - rest[i].position.y, 0.02f, 1e-6);
    }
    // Clockwise in every phase.
    for (float t = 0.0f; t < 13.0f; t += 0.5f) {
        GlyphVertex q[4];
        logoQuad(t, q);
        // Twice the signed area, read through the nested position member; negative is clockwise
        // with y up.
        const auto area = [](const GlyphVertex& a, const GlyphVertex& b, const GlyphVertex& c) {
            return (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                   (b.position.y - a.position.y) * (c.position.x - a.position.x);
        };
        EXPECT_LT(area(q[0], q[1], q[2]), 0.0f);
        EXPECT_LT(area(q[0], q[2], q[3]), 0.0f);
    }
}

} // namespace
