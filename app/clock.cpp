// The scene clock: sceneTime = float(timer - originMs) x 0.001 - startSeconds, in 32-bit floats
// as the show's formulas expect, read from a 64-bit millisecond timer that does not wrap.
//
// Moving the origin. A float holding seconds steps by half a millisecond below two hours, but by
// 7.8 ms after a day and 31 ms after three, so motion would judder and frames repeat. The clock
// therefore never reads far past two hours:
// - Once sceneTime has reached two hours, the origin moves at the next moment at which the
//   picture changes anyway: a song start (a switch, or the first song when the clock starts
//   there) or the playing song passing its loop point (the built-in show loops one song for
//   ever). Should neither come before four hours, it moves then.
// - It moves forward by whole two-hour steps, as many as sceneTime holds (one in a live run),
//   and every stored time moves back by the same amount: songStartTime, the start of a pause,
//   the latest volume change, the note and accent hit times and the hits still waiting to be
//   heard. Every age and elapsed time (the display line's time, the playlist bar's slide, the
//   flashes) runs on unbroken, to within the float's steps at a few hours (a millisecond or
//   two); only absolute phases (rotations, colour cycles, the scroll position) jump. The metaballs'
//   accumulated phase drops whole periods of their paths instead, so they do not jump.
// - The move is made with the mixer held off, so that no instrument callback reads the clock or
//   records a hit halfway through it.
#include <cmath>

#include "app/clock.h"
#include "metaballs/metaballs.h"
#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

namespace {

constexpr int64_t moveStepMs = 2 * 3600 * 1000;
constexpr float moveStep = 7200.0f;        // seconds: the clock moves once it reads this much
constexpr float latestMove = 2 * moveStep; // moved then even without a song start or loop point

float readClock(uint64_t timerMs) {
    const DemoState::Clock& c = state.clock;
    return float(int64_t(timerMs) - c.originMs) * 0.001f - c.startSeconds;
}

bool loopPointPassed() {
    uint32_t loops = modMusicLoopCount();
    bool passed = loops != state.clock.loopsSeen;
    state.clock.loopsSeen = loops;
    return passed;
}

// Moves the origin by `steps` two-hour steps and every stored time back by as much; returns the
// seconds moved.
float moveOrigin(float steps) {
    const float shift = steps * moveStep;
    DemoState::Music& m = state.music;
    state.clock.originMs += int64_t(steps) * moveStepMs;
    m.songStartTime -= shift;
    m.pausedAt -= shift;
    m.volumeShownAt -= shift;
    for (float& t : m.noteHitTime)
        t -= shift;
    m.accentTimeA -= shift;
    m.accentTimeB -= shift;
    shiftQueuedHits(shift);
    dropWholeMetaballPeriods();
    return shift;
}

} // namespace

void startSceneClock(uint64_t timerMs, double startAt) {
    DemoState::Clock& c = state.clock;
    c.originMs = -std::llround(startAt * 1000.0);
    c.startSeconds = float(timerMs) * 0.001f;
    // Every time that starts at the clock's start: the first song's, and each hit's before the
    // first one is heard.
    const float start = float(startAt);
    c.sceneTime = start;
    state.music.songStartTime = start;
    for (float& t : state.music.noteHitTime)
        t = start;
    state.music.accentTimeA = start;
    state.music.accentTimeB = start;
    c.songStarted = true;
    c.loopsSeen = 0;
}

void noteSongStart() {
    state.clock.songStarted = true;
    state.clock.loopsSeen = 0;
}

void updateSceneClock(uint64_t timerMs) {
    DemoState::Clock& c = state.clock;
    float old = c.sceneTime;
    float now = readClock(timerMs);
    const bool moment = loopPointPassed() || c.songStarted;
    c.songStarted = false;
    if (now >= moveStep && (moment || now >= latestMove)) {
        modLockMixer();
        old -= moveOrigin(std::floor(now / moveStep));
        now = readClock(timerMs);
        c.sceneTime = now;
        modUnlockMixer();
    } else {
        c.sceneTime = now;
    }
    c.frameDelta = now - old;
}
