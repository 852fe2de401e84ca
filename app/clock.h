// The scene clock of the frame loop (clock.cpp gives the rule by which its origin moves).
#pragma once

#include <cstdint>

// At start-up, right after the first song started: the clock reads `startAt` seconds now (0 in
// the program), at timer reading `timerMs`, and every stored time starts there.
void startSceneClock(uint64_t timerMs, double startAt);
// After each song switch: a moment at which the origin may move.
void noteSongStart();
// First thing in every frame: sceneTime and frameDelta from the timer reading, moving the
// origin when it is due.
void updateSceneClock(uint64_t timerMs);
