// The live program's sample steps: judged on the mean frame time of each 3-second window after
// the first frame, down from 4 to 2 to 1 only while frames miss the refresh, never back up.
#include <gtest/gtest.h>

#include "app/frame_stats.h"
#include "app/sample_steps.h"

namespace {

// Runs frames of the given length (ms) for `seconds`, returning the count after the last one.
int runFrames(SampleSteps& steps, double& now, double frameMs, double seconds) {
    int samples = steps.samples;
    for (double end = now + seconds * 1000.0; now < end;) {
        now += frameMs;
        samples = stepSamples(steps, now);
    }
    return samples;
}

TEST(SampleSteps, StepsDownOnlyWhileFramesMissTheRefresh) {
    struct Case {
        const char* what;
        int refreshHz, samples;
        bool pinned;
        double frameMs;
        int afterFirstWindow, afterSecondWindow, atTheEnd;
    } cases[] = {
        {"fast enough at 60 Hz", 60, 4, false, 16.7, 4, 4, 4},
        {"within the tolerance", 60, 4, false, 18.0, 4, 4, 4},
        {"too slow: down to 2, then to 1", 60, 4, false, 25.0, 2, 1, 1},
        {"unknown refresh is 60 Hz", 0, 4, false, 25.0, 2, 1, 1},
        {"slow for 60 Hz is fast for 30 Hz", 30, 4, false, 25.0, 4, 4, 4},
        {"pinned stays", 60, 4, true, 100.0, 4, 4, 4},
        {"a driver with 2 starts there", 60, 2, false, 25.0, 1, 1, 1},
        {"one sample has nowhere to go", 60, 1, false, 100.0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SampleSteps steps = startSampleSteps(c.refreshHz, c.samples, c.pinned);
        double now = 1500;
        EXPECT_EQ(c.samples, stepSamples(steps, now)) << c.what; // the first frame
        EXPECT_EQ(c.afterFirstWindow, runFrames(steps, now, c.frameMs, 3.1)) << c.what;
        EXPECT_EQ(c.afterSecondWindow, runFrames(steps, now, c.frameMs, 3.1)) << c.what;
        EXPECT_EQ(c.atTheEnd, runFrames(steps, now, c.frameMs, 30)) << c.what;
    }
}

TEST(SampleSteps, AFastWindowSettlesForGood) {
    SampleSteps steps = startSampleSteps(60, 4, false);
    double now = 0;
    stepSamples(steps, now);
    EXPECT_EQ(2, runFrames(steps, now, 30.0, 3.1));
    EXPECT_EQ(2, runFrames(steps, now, 16.0, 3.1));
    EXPECT_TRUE(steps.settled);
    // Slow again later (a heavy scene, a busy machine): the count stays.
    EXPECT_EQ(2, runFrames(steps, now, 50.0, 10));
}

TEST(FrameStats, OneLineWithEveryFigure) {
    EXPECT_EQ("stats: 59.8 fps, 4 samples, main thread 4.1 ms a frame, output latency 4.2 ms",
              formatFrameStats(
                  {.fps = 59.84, .samples = 4, .mainThreadMs = 4.12, .outputLatencyMs = 4.18}));
    EXPECT_EQ(
        "stats: 30.0 fps, 1 sample, main thread 12.0 ms a frame, output latency 0.0 ms",
        formatFrameStats({.fps = 30, .samples = 1, .mainThreadMs = 12, .outputLatencyMs = 0}));
}

} // namespace
