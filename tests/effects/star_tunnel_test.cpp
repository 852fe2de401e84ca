#include <cmath>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "tests/effects/test_support.h"

namespace {

TEST(StarTunnel, FirstStarAtTimeZero) {
    const StarPlacement star = starPlacement(0, 0.0f, 0.0f);
    EXPECT_EQ(star.z, 6.0f);
    EXPECT_EQ(star.size, 0.5f);
    EXPECT_EQ(star.spin, 0.0f);
    // On the ring at (0, 1.5), shifted right by half its depth.
    const Vec3 centre = transformPoint({0, 0, 0}, star.world);
    EXPECT_NEAR(centre.x, 3.0f, 1e-6);
    EXPECT_NEAR(centre.y, 1.5f, 1e-6);
    EXPECT_NEAR(centre.z, 6.0f, 1e-6);
    // The mesh is scaled by the size in x and y and flattened in z.
    const Vec3 tip = transformPoint({0.0f, 0.1f, 0.7f}, star.world);
    EXPECT_NEAR(tip.x, 3.0f, 1e-6);
    EXPECT_NEAR(tip.y, 1.55f, 1e-6);
    EXPECT_NEAR(tip.z, 6.0f, 1e-6);
}

TEST(StarTunnel, BaseSizesRepeatEveryTwentyFourStars) {
    const struct {
        int index;
        float size;
    } cases[] = {{0, 0.5f},  {1, 0.5625f},  {8, 1.0f},     {23, 1.9375f},
                 {24, 0.5f}, {47, 1.9375f}, {255, 1.4375f}};
    for (const auto& c : cases) {
        // Long after the accent the pulse has died away.
        EXPECT_FLOAT_EQ(starPlacement(c.index, 30.0f, 0.0f).size, c.size) << c.index;
        EXPECT_FLOAT_EQ(starPlacement(c.index, 0.0f, 0.0f).size, c.size) << c.index;
    }
}

TEST(StarTunnel, AccentPulseSwellsAndStopsTheOwnSpin) {
    const float t = 10.0f;
    // Without a recent accent a small star spins at (1 - s) T, a large one not at all.
    EXPECT_FLOAT_EQ(starPlacement(0, t, 0.0f).spin, 0.5f * t);
    EXPECT_EQ(starPlacement(23, t, 0.0f).spin, 0.0f);
    // At the hit nothing has grown yet; an eighth of a second later the pulse peaks near 0.92.
    EXPECT_FLOAT_EQ(starPlacement(0, t, t).size, 0.5f);
    const StarPlacement peak = starPlacement(0, t, t - 0.125f);
    EXPECT_NEAR(peak.size - 0.5f, 2.5f * std::exp(-1.0f), 1e-5);
    EXPECT_EQ(peak.spin, 0.0f);
    // The peak is the largest the pulse gets.
    for (float d : {0.05f, 0.1f, 0.15f, 0.2f, 0.5f})
        EXPECT_LT(starPlacement(0, t, t - d).size, peak.size) << d;
    // Two seconds on, the star is back to its own size and spin.
    const StarPlacement later = starPlacement(0, t, t - 2.0f);
    EXPECT_NEAR(later.size, 0.5f, 1e-5);
    EXPECT_NEAR(later.spin, (1.0f - later.size) * t, 1e-4);
}

TEST(StarTunnel, StarsComeCloserAndJumpBack) {
    // One trip takes 256 / 54.01 seconds; within it z falls from 6 toward 0.
    float previous = 7.0f;
    for (float t = 0.0f; t < 4.7f; t += 0.05f) {
        const float z = starPlacement(0, t, 0.0f).z;
        EXPECT_LT(z, previous) << t;
        EXPECT_GT(z, 0.0f) << t;
        previous = z;
    }
    EXPECT_LT(previous, 0.05f);
    EXPECT_GT(starPlacement(0, 4.75f, 0.0f).z, 5.9f);
    // Halfway through the trip (q = 1/2) the star is at 12 (1 - 1 / 1.25) = 2.4.
    EXPECT_NEAR(starPlacement(0, 128.0f / 54.01f, 0.0f).z, 2.4f, 1e-4);
    // Every star, at any time, lies between the near plane region and depth 6, and the bend
    // moves it right by half its depth.
    for (int i = 0; i < 256; i += 7) {
        for (float t : {0.0f, 1.3f, 17.0f, 123.4f}) {
            const StarPlacement star = starPlacement(i, t, 0.0f);
            EXPECT_GT(star.z, 0.0f);
            EXPECT_LE(star.z, 6.0f);
            const Vec3 centre = transformPoint({0, 0, 0}, star.world);
            EXPECT_NEAR(centre.z, star.z, 1e-5);
            EXPECT_NEAR(std::hypot(centre.x - 0.5f * star.z, centre.y), 1.5f, 1e-4);
        }
    }
}

TEST(StarTunnel, ColourChannelsStayPastel) {
    for (int i = 0; i < 256; ++i) {
        for (float t = 0.0f; t < 20.0f; t += 0.37f) {
            const StarColors c = starColors(i, t);
            const Rgba tip = channels(c.tip), inner = channels(c.inner),
                       centre = channels(c.centre);
            for (uint32_t v : {tip.r, tip.g, tip.b}) {
                ASSERT_GE(v, 153u) << i << " " << t;
                ASSERT_LE(v, 255u) << i << " " << t;
            }
            ASSERT_EQ(tip.a, 255u);
            ASSERT_EQ(inner.a, 255u);
            ASSERT_EQ(centre.a, 255u);
            // Inner at nine tenths and centre at eight tenths of the tip's brightness.
            for (auto [full, part, factor] : {std::tuple{tip.r, inner.r, 0.9},
                                              {tip.r, centre.r, 0.8},
                                              {tip.g, inner.g, 0.9},
                                              {tip.b, centre.b, 0.8}})
                ASSERT_NEAR(part, factor * full, 1.0) << i << " " << t;
        }
    }
}

TEST(StarTunnel, ColourAtTimeZero) {
    // Star 0 at T = 0: v = 0, channels 0.85 + 0.25 sin(0.2), sin(2.3) and sin(1.2), capped at 1.
    const StarColors c = starColors(0, 0.0f);
    EXPECT_EQ(channels(c.tip), (Rgba{255, 229, 255, 255}));
    EXPECT_EQ(channels(c.inner), (Rgba{255, 206, 229, 229}));
    EXPECT_EQ(channels(c.centre), (Rgba{255, 183, 204, 204}));
}

TEST(StarTunnel, MeshIsAFivePointedStar) {
    initStarMesh();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const ColorVertex* r = state.effects.starMesh + 6 * k;
        EXPECT_EQ(r[0].x, 0.0f);
        EXPECT_EQ(r[0].y, 0.0f);
        for (int v : {1, 2, 3, 5})
            EXPECT_NEAR(std::hypot(r[v].x, r[v].y), 0.05, 1e-7);
        EXPECT_NEAR(std::hypot(r[4].x, r[4].y), 0.1, 1e-7);
        // The tip points half-way between the inner corners, at k x 72 + 36 degrees from +y.
        const double tipAngle = (k * 72.0 + 36.0) * 3.141592653589793 / 180.0;
        EXPECT_NEAR(std::remainder(std::atan2(r[4].x, r[4].y) - tipAngle, 2 * 3.141592653589793),
                    0.0, 1e-6);
        EXPECT_LT(signedArea(r[0], r[1], r[2]), 0.0f);
        EXPECT_LT(signedArea(r[3], r[4], r[5]), 0.0f);
        EXPECT_EQ(r[0].colour, 0xFFCCCCCCu);
        EXPECT_EQ(r[1].colour, 0xFFEEEEEEu);
        EXPECT_EQ(r[4].colour, 0xFFFFFFFFu);
    }
    setStarColors(0xFF000001, 0xFF000002, 0xFF000003);
    for (int k = 0; k < 5; ++k) {
        const ColorVertex* r = state.effects.starMesh + 6 * k;
        const uint32_t expected[6] = {0xFF000001, 0xFF000002, 0xFF000002,
                                      0xFF000002, 0xFF000003, 0xFF000002};
        for (int v = 0; v < 6; ++v)
            EXPECT_EQ(r[v].colour, expected[v]) << k << " " << v;
    }
}

} // namespace
