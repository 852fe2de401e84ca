// Recording fakes of the window and module player layers for the shell's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakePlatform {
    std::vector<std::string> calls; // in call order, e.g. "sleep 1500", "version", "load 0"
    uint32_t version = 2;
    int initResult = 1;
    std::string initFailure = "no device in the stand-in"; // what modInitFailure says
    int activeResult = 1;
    int activeQueries = 0;
    uint32_t loopCount = 0; // what modMusicLoopCount answers
    int mixerLocks = 0;     // modLockMixer calls; modUnlockMixer takes one back
    float eventDelay = 0;   // what modEventDelay answers: seconds until a mixed tick is heard
    uint64_t presentsAtSleep = 0;
    std::string errorText, errorCaption;
    std::vector<float> volumes; // every modSetVolume level, in order
};

extern FakePlatform fake;

// Clears the record and the state the start-up fills, and ends an earlier device, so that a
// test can run the start-up again in the same process.
void resetForStartup();
