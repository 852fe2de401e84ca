/*
 * Checks the 256 points that fillSparklePoints writes into the shared effects state for a given
 * time. Two tests pin the first and last point to exact formulas, and two check the whole swarm
 * for its surface, colours and winding. Each fill replaces what the assertions read, so it must
 * come before them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "tests/effects/test_support.h"

namespace {

TEST(Sparkles, FirstPointAtTimeZeroSitsOnTheUpperPole) {
    fillSparklePoints(0.0f);
    const ColorVertex& p = state.effects.sparklePoints[0];
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_EQ(channels(p.colour), (Rgba{191, 151, 128, 242}));
}

TEST(Sparkles, LastPointRunsTheWholeSpread) {
    // f = 1 exactly for point 255: theta = Q + a, phi = P + b.
    for (float t : {0.0f, 3.0f, 41.7f}) {
        fillSparklePoints(t);
        const float a = 0.4f * t, b = 0.3f * t;
        // Computed in float like the stored points: phi can pass 90, where a different rounding of
        // the sum could exceed the few units in the last place that EXPECT_FLOAT_EQ allows.
        const float theta = (3.0f * std::cos(0.7f * t) + 4.0f) + a;
        const float phi = (40.0f * std::sin(0.4f * t) + 50.0f) + b;
        const ColorVertex& p = state.effects.sparklePoints[255];
        SCOPED_TRACE(t);
        EXPECT_FLOAT_EQ(p.x, 1.5f * std::sin(theta) * std::cos(phi));
        EXPECT_FLOAT_EQ(p.y, 2.5f * std::cos(theta));
        EXPECT_FLOAT_EQ(p.z, 1.5f * std::sin(theta) * std::sin(phi));
    }
}

TEST(Sparkles, PointsArePaleAndLieOnTheEllipsoid) {
    for (float t = 0.0f; t < 60.0f; t += 1.3f) {
        fillSparklePoints(t);
        for (int i = 0; i < 256; ++i) {
            const ColorVertex& p = state.effects.sparklePoints[i];
            const double r =
                std::pow(p.x / 1.5, 2) + std::pow(p.y / 2.5, 2) + std::pow(p.z / 1.5, 2);
            ASSERT_NEAR(r, 1.0, 1e-5) << i << " " << t;
            const Rgba c = channels(p.colour);
            ASSERT_EQ(c.a, 191u);
            for (uint32_t v : {c.r, c.g, c.b}) {
                ASSERT_GE(v, 127u);
                ASSERT_LE(v, 255u);
            }
        }
    }
}

TEST(Sparkles, SwarmSpiralsFromPoleToPole) {
    // At T = 0 the polar angle runs from 0 to 7 and the azimuth advances by 50 over the swarm:
    // consecutive points are near each other and wind about the vertical axis.
    fillSparklePoints(0.0f);
    double turned = 0.0;
    for (int i = 1; i < 256; ++i) {
        const ColorVertex &p = state.effects.sparklePoints[i - 1],
                          &q = state.effects.sparklePoints[i];
        // Even steps of 7/255 in polar angle and 50/255 in azimuth move a point at most about
        // 0.30, just under this limit.
        EXPECT_LT(std::hypot(q.x - p.x, q.y - p.y, q.z - p.z), 0.35) << i;
        // The remainder folds each azimuth step into -pi to pi, so crossing the atan2 seam does
        // not count as a full turn.
        turned += std::remainder(std::atan2(q.z, q.x) - std::atan2(p.z, p.x), 2 * M_PI);
    }
    EXPECT_NEAR(std::fabs(turned), 50.0, 2 * M_PI);
}

} // namespace
