// The live loop's pacing, on a simulated timer: frames of a given cost, presenting that waits for
// the retrace or not, and the sleeps the pacer asks for.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/pacing.h"

namespace {

struct PacedRun {
    std::vector<int> framesPerSecond; // frames that started during each simulated second
    uint32_t sleptMs;                 // all sleeps together
};

// Runs `seconds` of frames that each cost `workMs`; with vsync, presenting then waits for the
// next retrace of a 60 Hz display. The timer starts at `startMs`.
PacedRun simulate(int refreshHz, bool vsync, double workMs, int seconds, uint64_t startMs = 1000) {
    FramePacer pacer = startPacer(refreshHz);
    double now = startMs;
    const double end = startMs + seconds * 1000.0;
    PacedRun run{std::vector<int>(size_t(seconds)), 0};
    while (now < end) {
        ++run.framesPerSecond[size_t((now - startMs) / 1000.0)];
        now += workMs;
        if (vsync)
            now = (std::floor((now - startMs) / (1000.0 / 60)) + 1) * (1000.0 / 60) + startMs;
        uint32_t sleep = paceFrame(pacer, uint64_t(now));
        run.sleptMs += sleep;
        now += sleep;
    }
    return run;
}

TEST(FramePacing, SleepsOnlyWherePresentingDoesNotWait) {
    struct Case {
        const char* what;
        int refreshHz;
        bool vsync;
        double workMs;
        int minFrames, maxFrames; // in every second from the third on
        bool sleeps;
    };
    const Case cases[] = {
        {"vsync at 60 Hz: presenting paces, no sleep", 60, true, 3.0, 59, 61, false},
        {"no vsync, fast frames: capped at 60 Hz", 60, false, 2.0, 57, 62, true},
        {"no vsync, refresh unknown: capped at 60 Hz", 0, false, 2.0, 57, 62, true},
        {"no vsync at 75 Hz: capped at 75 Hz", 75, false, 1.0, 72, 77, true},
        {"no vsync, 70 fps: capped at 60 Hz", 60, false, 1000.0 / 70, 57, 62, true},
        {"no vsync, 64 fps: capped at 60 Hz", 60, false, 1000.0 / 64, 57, 62, true},
        {"no vsync, frames slower than the refresh: no sleep", 60, false, 25.0, 39, 41, false},
    };
    for (const Case& c : cases) {
        PacedRun run = simulate(c.refreshHz, c.vsync, c.workMs, 6);
        for (size_t second = 2; second < run.framesPerSecond.size(); ++second) {
            EXPECT_GE(run.framesPerSecond[second], c.minFrames) << c.what << ", second " << second;
            EXPECT_LE(run.framesPerSecond[second], c.maxFrames) << c.what << ", second " << second;
        }
        EXPECT_EQ(run.sleptMs > 0, c.sleeps) << c.what;
    }
}

TEST(FramePacing, CapsOnceFramesTurnFastLater) {
    FramePacer pacer = startPacer(60);
    uint64_t now = 0;
    for (int i = 0; i < 100; ++i) // slower than the refresh: nothing to cap
        EXPECT_EQ(paceFrame(pacer, now += 30), 0u);
    uint32_t slept = 0;
    for (int i = 0; i < 100; ++i) {
        uint32_t sleep = paceFrame(pacer, now += 1);
        slept += sleep;
        now += sleep;
    }
    EXPECT_TRUE(pacer.capped);
    EXPECT_GT(slept, 1000u);
}

} // namespace
