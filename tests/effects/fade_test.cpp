/*
 * Pins down how fadeColor turns a fade level into black with an alpha byte, for levels inside and
 * outside 0 to 1.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "effects/effects.h"

namespace {

TEST(Fade, AlphaIsTheTruncatedLevelClampedToAByte) {
    // The level is scaled by 255 and the fraction dropped: 0.999 gives 254.745, so 254.
    const struct {
        float level;
        uint32_t alpha;
    } cases[] = {
        {1.0f, 255},
        {0.999f, 254},
        {0.0f, 0},
        {0.5f, 127},
        {0.002f, 0},
        {0.004f, 1},
        {1.2f, 255},
        {-0.3f, 0},
        {1e30f, 255},
        {-1e30f, 0},
        {std::numeric_limits<float>::infinity(), 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fadeColor(c.level), c.alpha << 24) << c.level;
    // Not a level at all: nothing is darkened.
    EXPECT_EQ(fadeColor(std::nanf("")), 0u);
}

} // namespace
