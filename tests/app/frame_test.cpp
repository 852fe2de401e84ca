// The frame loop driven by scripted timer readings and keys, on a real headless device with the
// module player and window faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/app.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "tests/app/fakes.h"

namespace {

// The keys of the coming frame. The script hands out a reference to this vector, so what a test
// stores here is what the next frame reads.
std::vector<int> presses;
const std::vector<int>& scriptedPresses() {
    return presses;
}
const KeySource script{nullptr, scriptedPresses};
uint64_t zeroClock() {
    return 0;
}

// Starts the program afresh for each test, with song 0 playing and the timer at 0, and steps it
// one frame at a time.
class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        resetForStartup();
        StartupMode mode{
            .headless = true, .blackPause = false, .offlineAudio = true, .readTimer = zeroClock};
        ASSERT_EQ(startUp(mode), 0);
        // Drops what start-up itself recorded, so loads() and the call lists hold only what the
        // frames did.
        fake.calls.clear();
        presses.clear();
        timerMs = 0;
    }

    // Runs one frame 1/60 s after the previous one with the given keys down.
    bool frame(std::vector<int> keys = {}) {
        // Replaces the previous frame's keys, so a call without arguments is a frame with no
        // press.
        presses = std::move(keys);
        bool exit = runFrame(timerMs, script);
        // The timer steps after the frame, so a test may set timerMs to pick the next frame's
        // reading, and timerMs - 16 is the reading of the latest frame.
        timerMs += 16;
        return exit;
    }

    // Counts song loads by the prefix "load", whatever length and flags follow it.
    int loads() const {
        return int(std::count_if(fake.calls.begin(), fake.calls.end(),
                                 [](const std::string& c) { return c.rfind("load", 0) == 0; }));
    }

    uint64_t timerMs = 0;
};

// With the clock started at 0 there is no earlier frame to subtract, so a first reading of 250 ms
// gives a delta of 0.25 s; the next at 300 ms gives 0.05 s.
TEST_F(FrameLoop, FirstFrameDeltaIsItsOwnSceneTime) {
    timerMs = 250;
    frame();
    EXPECT_FLOAT_EQ(state.clock.sceneTime, 0.25f);
    EXPECT_FLOAT_EQ(state.clock.frameDelta, 0.25f);
    timerMs = 300;
    frame();
    EXPECT_NEAR(state.clock.frameDelta, 0.05f, 1e-6);
}

TEST_F(FrameLoop, SpacePausesAndResumesTheMusicWithTheDisplayTimeStandingStill) {
    timerMs = 1000;
    frame({keySpace});
    EXPECT_TRUE(state.music.paused);
    EXPECT_EQ(state.music.pausedAt, 1.0f);
    frame(); // held: no new press
    timerMs = 3000;
    frame();
    // This frame reads 3016 ms, as the one before it moved the timer on by 16. The pause began at
    // 1000 ms, hence 2.016 s.
    frame({keySpace});
    EXPECT_FALSE(state.music.paused);
    EXPECT_NEAR(state.music.pausedSeconds, 2.016f, 1e-4f) << "seconds paused, left out of the time";
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"pause", "resume"}));
    // Pauses once more, so that the switch in the next frame meets a pause still running.
    frame({keySpace});
    frame({keyRight}); // a switch ends the pause and starts the time again
    EXPECT_FALSE(state.music.paused);
    EXPECT_EQ(state.music.pausedSeconds, 0.0f);
    EXPECT_EQ(loads(), 1);
}

// Goes from song 0 back to 9, on to 0 and back to 9 again, with one load per switch.
TEST_F(FrameLoop, SongsWrapAtBothEnds) {
    frame({keyLeft});
    EXPECT_EQ(int(state.music.currentSong), 9);
    EXPECT_EQ(state.music.switchDirection, -1);
    frame();
    frame({keyDown});
    EXPECT_EQ(int(state.music.currentSong), 0);
    EXPECT_EQ(state.music.switchDirection, 1);
    frame();
    frame({keyUp});
    EXPECT_EQ(int(state.music.currentSong), 9);
    EXPECT_EQ(loads(), 3);
}

// Every press of a frame acts, in order, however many come between two polls.
TEST_F(FrameLoop, EachPressInAFrameCounts) {
    struct Case {
        const char* name;
        std::vector<int> presses;
        int song, loads;
        bool paused;
    };
    const Case cases[] = {
        {"one next", {keyRight}, 1, 1, false},
        {"two nexts", {keyRight, keyRight}, 2, 2, false},
        {"three mixed nexts", {keyRight, keyDown, keyRight}, 3, 3, false},
        {"two previous", {keyLeft, keyUp}, 8, 2, false},
        {"pause and resume", {keySpace, keySpace}, 0, 0, false},
        {"pause, resume, pause", {keySpace, keySpace, keySpace}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the program again for each case, so songs, pauses and loads do not carry over
        // from the case before.
        SetUp();
        frame(c.presses);
        EXPECT_EQ(int(state.music.currentSong), c.song);
        EXPECT_EQ(loads(), c.loads);
        EXPECT_EQ(state.music.paused, c.paused);
    }
}

// Both presses act in order: left loads song 9, right wraps back to song 0. That makes two loads,
// a last direction of +1 and a start time equal to this frame's scene time.
TEST_F(FrameLoop, PreviousAndNextTogetherRestartTheCurrentSong) {
    frame();
    frame();
    float now = 0;
    timerMs = 500;
    frame({keyLeft, keyRight});
    now = state.clock.sceneTime;
    EXPECT_EQ(int(state.music.currentSong), 0);
    EXPECT_EQ(state.music.switchDirection, 1);
    EXPECT_EQ(state.music.songStartTime, now);
    EXPECT_EQ(loads(), 2);
}

// Hidden, a frame draws and presents nothing, while the clock, the keys and the songs go on.
TEST_F(FrameLoop, HiddenFramesDrawNothingAndTheShowGoesOn) {
    frame();
    // Taken after one visible frame, so any draw or present by the hidden frames would show as a
    // difference.
    const uint64_t presents = gfxStats().presents, draws = gfxStats().draws;
    presses = {keyRight};
    EXPECT_FALSE(replayFrame(1000, script));
    presses.clear();
    EXPECT_EQ(gfxStats().presents, presents);
    EXPECT_EQ(gfxStats().draws, draws);
    EXPECT_FLOAT_EQ(state.clock.sceneTime, 1.0f);
    EXPECT_EQ(int(state.music.currentSong), 1);
    fake.activeResult = 0; // the song ends while hidden: the next one starts
    EXPECT_FALSE(replayFrame(1100, script));
    EXPECT_EQ(int(state.music.currentSong), 2);
    EXPECT_EQ(gfxStats().presents, presents);
}

TEST_F(FrameLoop, InactiveModuleAdvancesLikeNextWithOneQueryPerFrame) {
    // The fake now reports the song as ended, until the test sets the answer back to 1.
    fake.activeResult = 0;
    fake.activeQueries = 0;
    frame();
    EXPECT_EQ(fake.activeQueries, 1);
    EXPECT_EQ(int(state.music.currentSong), 1);
    EXPECT_EQ(state.music.switchDirection, 1);
    // With the next key down the player is not asked at all.
    frame({keyRight});
    EXPECT_EQ(fake.activeQueries, 1);
    EXPECT_EQ(int(state.music.currentSong), 2);
    fake.activeResult = 1;
    frame();
    EXPECT_EQ(int(state.music.currentSong), 2);
}

// Follows the fade from Escape to the last frame, checking the picture's opacity, the music's gain
// and the order of the audio's release.
TEST_F(FrameLoop, EscapeDuringFadeInShowsThePictureThenFadesOutAndExits) {
    frame();
    EXPECT_TRUE(fake.volumes.empty()) << "the fade-in leaves the music alone";
    frame({keyEscape});
    EXPECT_TRUE(state.input.exiting);
    EXPECT_EQ(state.input.fadeLevel, 0.0f) << "the next frame is drawn fully visible";
    // Escape's own frame has already moved the timer on, so this is the reading of the first frame
    // that fades.
    uint64_t escapeAt = timerMs;
    int frames = 0;
    bool exited = false;
    // The limit of 100 frames turns an exit that never comes into a failure instead of an endless
    // loop.
    while (!exited && frames < 100) {
        exited = frame();
        ++frames;
        if (!exited) {
            EXPECT_TRUE(std::find(fake.calls.begin(), fake.calls.end(), "free") ==
                        fake.calls.end());
            ASSERT_FALSE(fake.volumes.empty());
            // Gain and opacity add up to 1: a fade level of 0.25 goes with a gain of 0.75. The
            // lower bound matters once the level passes 1.
            EXPECT_FLOAT_EQ(fake.volumes.back(), std::max(0.0f, 1.0f - state.input.fadeLevel))
                << "the music fades with the picture";
        }
    }
    ASSERT_FALSE(fake.volumes.empty());
    EXPECT_EQ(fake.volumes.back(), 0.0f) << "silent when the audio is freed";
    ASSERT_TRUE(exited);
    EXPECT_GT(state.input.fadeLevel, 1.0f);
    // Takes back the step added after the exit frame, leaving the time from the first fading frame
    // to the exit frame.
    float seconds = float(timerMs - 16 - escapeAt) * 0.001f;
    EXPECT_NEAR(seconds, 0.5f, 0.04f);
    EXPECT_EQ(fake.calls.back(), "free") << "the audio is freed before the process ends";
    uint64_t presents = gfxStats().presents;
    EXPECT_GE(presents, uint64_t(frames + 3)) << "the exit frame is still presented";
}

// The volume keys set the mixer's gain at once, and leaving fades out from the volume set, not
// from full: no jump up at Escape.
TEST_F(FrameLoop, VolumeKeysSetTheGainTheExitFadeStartsFrom) {
    frame({keyMinus, keyMinus, keyMinus});
    ASSERT_FALSE(fake.volumes.empty());
    const float gain = fake.volumes.back();
    // Three presses lower the volume by 6 dB, 2 dB each, which is a gain of about 0.501.
    EXPECT_NEAR(gain, std::pow(10.0f, -6.0f / 20.0f), 1e-5f);
    frame({keyM});
    EXPECT_EQ(fake.volumes.back(), 0.0f);
    frame({keyM});
    // Compared exactly: unmuting must bring back the very gain set before, without drift.
    EXPECT_EQ(fake.volumes.back(), gain);
    frame({keyEscape});
    // Escape's own frame is drawn at fade level 0, so it takes one more frame for the fade to
    // begin.
    frame();
    ASSERT_GT(state.input.fadeLevel, 0.0f);
    // The fade multiplies the user's gain: at a fade level of 0.2, a gain of 0.501 becomes about
    // 0.401.
    EXPECT_FLOAT_EQ(fake.volumes.back(), gain * (1.0f - state.input.fadeLevel));
}

// The level falls from 1 by a half each second, so it is 0.5 at 1 s and about -0.05 at 2.1 s; it
// may end below zero.
TEST_F(FrameLoop, FadeInLastsTwoSeconds) {
    timerMs = 1000;
    frame();
    EXPECT_NEAR(state.input.fadeLevel, 0.5f, 1e-6);
    timerMs = 2100;
    frame();
    EXPECT_LT(state.input.fadeLevel, 0.0f);
}

} // namespace
