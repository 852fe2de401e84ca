/*
 * Checks the colour function, the starting geometry and the recolouring of a triangle fan held in
 * the shared effects state. The fan has its centre at vertex 0 and two rim vertices per wedge, so
 * wedge i uses vertices 1 + 2i and 2 + 2i. The tests that read the fan call initRayFan first, so
 * none depends on another's leftovers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "tests/effects/test_support.h"

namespace {

constexpr double twoPi = 6.283185307179586;

TEST(RayFan, ColoursAtTimeZero) {
    uint32_t odd = 0, even = 0;
    rayFanColors(0.0f, odd, even);
    EXPECT_EQ(channels(odd), (Rgba{255, 152, 242, 212}));
    EXPECT_EQ(channels(even), (Rgba{255, 249, 65, 253}));
}

TEST(RayFan, ColoursFollowTheirOwnSines) {
    // Each channel is |sin| of its own phase and speed; an exchanged term shows at once.
    for (float t : {1.0f, 7.25f, 60.5f}) {
        uint32_t odd = 0, even = 0;
        rayFanColors(t, odd, even);
        auto c = [t](double speed, double phase) {
            // The cast truncates rather than rounds: at t = 1, speed 0.6 and phase 2.5 give
            // |sin(3.1)| = 0.0416, times 255 is 10.6, stored as 10.
            return uint32_t(255.0 * std::fabs(std::sin(speed * t + phase)));
        };
        SCOPED_TRACE(t);
        EXPECT_EQ(channels(odd), (Rgba{255, c(0.6, 2.5), c(0.7, 4.4), c(0.6, 5.3)}));
        EXPECT_EQ(channels(even), (Rgba{255, c(0.6, 4.5), c(0.8, 3.4), c(0.9, 4.6)}));
    }
}

TEST(RayFan, WedgesCoverTheCircleClockwiseFromUp) {
    initRayFan();
    EXPECT_EQ(state.effects.rayFan[0].x, 0.0f);
    EXPECT_EQ(state.effects.rayFan[0].y, 0.0f);
    EXPECT_EQ(state.effects.rayFan[0].colour, 0xFFFFFFFFu);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const ColorVertex& from = state.effects.rayFan[1 + 2 * i];
        const ColorVertex& to = state.effects.rayFan[2 + 2 * i];
        // Angles measured from +y toward +x.
        double a = std::atan2(from.x, from.y);
        double b = std::atan2(to.x, to.y);
        // The two thresholds differ on purpose. Wedge 0 starts at angle 0 and must stay there, so
        // only clearly negative angles are wrapped, while an end angle near 0 can only belong to
        // wedge 31 and has to become 2 pi.
        if (a < -1e-6) a += twoPi;
        if (b < 1e-6) b += twoPi; // the last wedge closes at 2 pi
        EXPECT_NEAR(a, i * twoPi / 32, 1e-6);
        EXPECT_NEAR(b, (i + 1) * twoPi / 32, 1e-6);
        EXPECT_NEAR(std::hypot(from.x, from.y), 1.5, 1e-6);
        EXPECT_NEAR(std::hypot(to.x, to.y), 1.5, 1e-6);
        EXPECT_EQ(from.z, 0.0f);
        EXPECT_LT(signedArea(state.effects.rayFan[0], from, to), 0.0f)
            << "a wedge must be clockwise";
        EXPECT_EQ(from.colour, i % 2 == 0 ? 0xFFAAAAAAu : 0xFF888888u);
        EXPECT_EQ(to.colour, from.colour);
        // Wedge 31 has no successor to share a rim point with.
        if (i < 31) {
            // The triangle between two wedges has no area: both rim points at one angle.
            EXPECT_EQ(to.x, state.effects.rayFan[3 + 2 * i].x);
            EXPECT_EQ(to.y, state.effects.rayFan[3 + 2 * i].y);
        }
    }
    EXPECT_EQ(state.effects.rayFan[1].x, 0.0f);
    EXPECT_EQ(state.effects.rayFan[1].y, 1.5f);
}

TEST(RayFan, ColoursAlternateByWedgeAndLeaveTheCentreWhite) {
    initRayFan();
    setRayFanColors(0xFF112233, 0xFF445566);
    EXPECT_EQ(state.effects.rayFan[0].colour, 0xFFFFFFFFu);
    for (int i = 0; i < 32; ++i) {
        // The first argument goes to wedges with odd i, the second to those with even i, so wedge
        // 0 (vertices 1 and 2) takes 0xFF445566.
        const uint32_t expected = i % 2 == 1 ? 0xFF112233u : 0xFF445566u;
        EXPECT_EQ(state.effects.rayFan[1 + 2 * i].colour, expected) << i;
        EXPECT_EQ(state.effects.rayFan[2 + 2 * i].colour, expected) << i;
    }
}

} // namespace
