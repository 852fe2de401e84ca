// The scene clock's arithmetic on its own, without a device or a frame: the timer readings go
// straight to the clock, as the frame loop gives them.
#include <gtest/gtest.h>

#include <cmath>

#include "app/clock.h"
#include "scene/state.h"
#include "tests/app/fakes.h"

namespace {

constexpr int64_t twoHoursMs = 7200000;

// The scene clock started far along, as vantrel-render --start gives it: the first song's start
// moves the origin at once, so frames at 60 per second step by the timer, none repeated.
TEST(SceneClock, ALateStartMovesAtOnceAndStepsByTheTimer) {
    resetState();
    fake = FakePlatform{};
    startSceneClock(0, 200000);
    EXPECT_EQ(float(state.clock.sceneTime), 200000.0f);
    uint64_t previous = 0;
    for (long k = 0; k < 120; ++k) {
        uint64_t t = uint64_t(std::llround(double(k) * 1000.0 / 60.0));
        updateSceneClock(t);
        EXPECT_NEAR(state.clock.frameDelta, float(t - previous) * 0.001f, 0.001f) << k;
        if (k > 0) {
            EXPECT_GT(state.clock.frameDelta, 0.015f) << k;
        }
        previous = t;
    }
    EXPECT_EQ(state.clock.originMs, -200000000 + 27 * twoHoursMs);
    EXPECT_NEAR(state.clock.sceneTime, 5600.0f + 1.983f, 0.002f);
    EXPECT_NEAR(state.clock.sceneTime - state.music.songStartTime, 1.983f, 0.002f);
    EXPECT_EQ(fake.mixerLocks, 0) << "the mixer is held off during the move, then let go";
}

} // namespace
