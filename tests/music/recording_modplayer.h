// A stand-in for the module player that records the calls the music code makes, in order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/modplayer/modplayer.h"

struct ModCall {
    enum Kind { Free, Load, Play, RemoveSync, SetSync } kind;
    uint32_t a = 0, b = 0, c = 0, d = 0; // the call's integer arguments, in order
    const void* bytes = nullptr;         // Load
    ModSyncProc proc = nullptr;          // SetSync
    uint32_t result = 0;                 // SetSync: the handle given out
};

extern std::vector<ModCall> modCalls;

// What the calls have left: the module loaded (its Load call; kind Free when none is), whether it
// plays, and the syncs registered and not removed since, in registration order.
struct PlayerState {
    ModCall loaded{ModCall::Free};
    bool playing = false;
    std::vector<ModCall> syncs;
};
extern PlayerState player;

// When set, modMusicPlay mixes the song's first tick at once, as a device thread may: each
// instrument 1..32 strikes `firstTickNote`, through the syncs registered at that moment.
extern bool mixFirstTickAtPlay;
// What modEventDelay answers: seconds from the mix until the tick is heard.
extern float eventDelay;
// What modEventPosition answers: the order position of the tick mixed.
extern uint32_t eventPosition;
constexpr uint32_t firstTickNote = 48;
