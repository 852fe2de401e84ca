// The frame loop after long running, driven by a scripted 64-bit timer: across the point where a
// 32-bit millisecond counter would wrap, and across moves of the scene clock's origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "app/app.h"
#include "assets/assets.h"
#include "effects/song_list.h"
#include "music/music.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "tests/app/fakes.h"
#include "text/display_line.h"

namespace {

constexpr uint64_t twoHoursMs = 7200000;
constexpr uint64_t wrapMs = uint64_t(1) << 32;
constexpr int hitNote = 60;

std::vector<int> presses;
const std::vector<int>& scriptedPresses() {
    return presses;
}
const KeySource script{nullptr, scriptedPresses};
uint64_t zeroClock() {
    return 0;
}

// What a frame shows that must run on unbroken: the display line's elapsed time and text, the
// playlist bar's top edge, and the age of the latest hit.
struct Seen {
    float elapsed;
    std::string line;
    float barTop;
    float hitAge;
};

Seen seen() {
    const DemoState::Music& m = state.music;
    float t = state.clock.sceneTime;
    char line[displayLineCapacity];
    formatDisplayLine(assetTitles[m.currentSong], t - m.songStartTime, line);
    int lengths[songCount];
    for (int r = 0; r < songCount; ++r)
        lengths[r] = int(std::strlen(assetTitles[r]));
    SongListBar bar = songListBar(lengths, m.currentSong, m.switchDirection, t, m.songStartTime);
    return {t - m.songStartTime, line, bar.top, t - m.noteHitTime[hitNote]};
}

// The display line for an elapsed time known exactly, in milliseconds.
std::string expectedLine(uint64_t elapsedMs) {
    char line[displayLineCapacity];
    formatDisplayLine(assetTitles[state.music.currentSong], float(elapsedMs / 1000), line);
    return line;
}

class LongRun : public ::testing::Test {
  protected:
    void SetUp() override {
        resetForStartup();
        StartupMode mode{.headless = true,
                         .blackPause = false,
                         .offlineAudio = true,
                         .readTimer = zeroClock,
                         .startAt = startAt};
        ASSERT_EQ(startUp(mode), 0);
        presses.clear();
    }

    bool frame(uint64_t timerMs, std::vector<int> keys = {}) {
        presses = std::move(keys);
        now = timerMs;
        return runFrame(timerMs, script);
    }

    // A hit of note 60 by instrument 1, mixed now.
    static void hit() { onInstrumentSync(1, hitNote, 1); }

    // Frames every 16 ms from `from` until `until`, each checked against the one before (the
    // first against the current state): the clock steps by the timer's 16 ms, the elapsed time
    // and the hit's age with it, the display line shows the exactly known time since the song
    // started at `songStartMs`, and the bar moves only one way.
    void runChecked(uint64_t from, uint64_t until, uint64_t songStartMs) {
        Seen before = seen();
        for (uint64_t t = from; t <= until; t += 16) {
            frame(t);
            Seen s = seen();
            SCOPED_TRACE(testing::Message()
                         << "timer " << t << " ms, origin " << state.clock.originMs);
            // Within the float's steps at a few hours, which a move may add up.
            EXPECT_NEAR(state.clock.frameDelta, 0.016f, 0.002f);
            EXPECT_NEAR(s.elapsed - before.elapsed, 0.016f, 0.002f);
            EXPECT_NEAR(s.hitAge - before.hitAge, 0.016f, 0.002f);
            EXPECT_GE(s.hitAge, 0.0f);
            uint64_t elapsedMs = t - songStartMs;
            EXPECT_NEAR(s.elapsed, float(elapsedMs) * 0.001f, 0.002f);
            if (elapsedMs % 1000 > 2 && elapsedMs % 1000 < 998) {
                EXPECT_EQ(s.line, expectedLine(elapsedMs));
            }
            EXPECT_LE(s.barTop, before.barTop) << "the bar slides down to the next row only";
            before = s;
        }
    }

    // Escape, then frames every 16 ms: the program ends about half a second later.
    void expectEscapeEnds(uint64_t from) {
        ASSERT_FALSE(frame(from, {keyEscape}));
        bool ended = false;
        for (int frames = 0; !ended && frames < 100; ++frames)
            ended = frame(now + 16);
        ASSERT_TRUE(ended) << "Escape ends the program";
        EXPECT_NEAR(float(now - from) * 0.001f, 0.5f, 0.04f);
    }

    double startAt = 0;
    uint64_t now = 0;
};

TEST_F(LongRun, OriginMovesAtASwitchAfterTwoHoursAndEverythingRunsOn) {
    frame(0);
    frame(twoHoursMs - 1016);
    hit();
    frame(twoHoursMs - 1000);
    // Past two hours the origin stays until a moment at which the picture changes anyway.
    runChecked(twoHoursMs - 984, twoHoursMs + 100, 0);
    EXPECT_EQ(state.clock.originMs, 0);
    EXPECT_GE(float(state.clock.sceneTime), 7200.0f);

    // A switch: the next frame counts from the moved origin, while the bar's slide and the new
    // song's time run on from the switch.
    uint64_t switchMs = now + 16;
    frame(switchMs, {keyRight});
    ASSERT_EQ(int(state.music.currentSong), 1);
    runChecked(switchMs + 16, switchMs + 600, switchMs);
    EXPECT_EQ(state.clock.originMs, int64_t(twoHoursMs));
    EXPECT_LT(float(state.clock.sceneTime), 1.0f);
    EXPECT_EQ(fake.mixerLocks, 0) << "the mixer is held off during the move, then let go";
    expectEscapeEnds(now + 16);
}

TEST_F(LongRun, RunsOnAcrossTheOldWrapOfAThirtyTwoBitCounter) {
    frame(0);
    // Weeks later with no moment to move at: the origin moves anyway, since the clock reads more
    // than four hours, by whole two-hour steps.
    uint64_t later = 595 * twoHoursMs + 5000;
    frame(later);
    EXPECT_EQ(state.clock.originMs, int64_t(595 * twoHoursMs));
    EXPECT_NEAR(state.clock.sceneTime, 5.0f, 0.001f);
    frame(later + 16, {keyRight}); // a moment to move at, but the clock reads only seconds
    frame(later + 32);

    // Three hours on, a second before the wrap: the song's loop point moves the origin again.
    frame(wrapMs - 1016);
    hit();
    frame(wrapMs - 1000);
    EXPECT_EQ(state.clock.originMs, int64_t(595 * twoHoursMs));
    fake.loopCount = 1;
    runChecked(wrapMs - 984, wrapMs + 1000, later + 16);
    EXPECT_EQ(state.clock.originMs, int64_t(596 * twoHoursMs));
    expectEscapeEnds(now + 16);
}

// A hit mixed just before a move and heard just after it moves with the clock: it is recorded in
// the first frame that reaches the moment it is heard.
TEST_F(LongRun, AHitOnItsWayToTheOutputMovesWithTheClock) {
    frame(0);
    frame(twoHoursMs - 32);
    frame(twoHoursMs - 16, {keyRight});
    fake.eventDelay = 0.05f;
    hit(); // heard 50 ms after the frame at 2 h - 16 ms
    fake.eventDelay = 0;
    for (uint64_t t = twoHoursMs; t < twoHoursMs + 34; t += 16) {
        frame(t);
        EXPECT_LT(state.music.noteHitTime[hitNote], 0.0f) << t << ": not heard yet";
    }
    EXPECT_EQ(state.clock.originMs, int64_t(twoHoursMs));
    frame(twoHoursMs + 48);
    EXPECT_NEAR(state.music.noteHitTime[hitNote], 0.034f, 0.002f);
}

// A pause that spans a move keeps its start with the clock: the stopped display time stays, and
// resuming counts only the seconds really paused.
TEST_F(LongRun, APauseAcrossAMoveKeepsTheDisplayTime) {
    frame(0);
    frame(twoHoursMs - 16, {keySpace});
    ASSERT_TRUE(state.music.paused);
    const float shown = state.music.pausedAt - state.music.songStartTime;
    fake.loopCount = 1; // the loop point was mixed just before the pause
    frame(twoHoursMs + 16);
    ASSERT_EQ(state.clock.originMs, int64_t(twoHoursMs));
    EXPECT_NEAR(state.music.pausedAt - state.music.songStartTime, shown, 0.002f);
    frame(twoHoursMs + 1016, {keySpace});
    ASSERT_FALSE(state.music.paused);
    EXPECT_NEAR(state.music.pausedSeconds, 1.032f, 0.002f);
}

} // namespace
