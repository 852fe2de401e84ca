/*
 * Load, play, free and sync calls append an entry to modCalls and then bring player up to date;
 * the other functions do nothing or give fixed answers or what eventDelay and eventPosition hold.
 * Nothing here empties modCalls, not even modMusicFree, so a test that wants a fresh log clears it
 * itself.
 */
#include "tests/music/recording_modplayer.h"

#include <algorithm>

std::vector<ModCall> modCalls;
bool mixFirstTickAtPlay;
float eventDelay;
uint32_t eventPosition;

PlayerState player;

namespace {
// Counts on through modMusicFree, so a handle kept from an earlier song does not match a later
// sync: the first sync gets 1000, the next 1001.
uint32_t nextHandle = 1000;
} // namespace

uint32_t modGetVersion() {
    return 2;
}
int modInit(int, uint32_t, uint32_t) {
    return 1;
}
int modInitOffline(uint32_t) {
    return 1;
}
void modFree() {}
void modSetVolume(float) {}
void modSetLevel(float) {}
bool modRenderModule(const void*, size_t, uint32_t, uint32_t, double, std::vector<int16_t>&) {
    return false;
}

int modMusicLoad(int memory, const void* bytes, uint32_t offset, uint32_t length, uint32_t flags) {
    ModCall call{ModCall::Load, uint32_t(memory), offset, length, flags};
    call.bytes = bytes;
    modCalls.push_back(call);
    // The syncs stay: only modMusicFree or a removal drops them, so a second load without a free
    // keeps the old ones registered.
    player.loaded = call;
    player.playing = false;
    return 1;
}
int modMusicPlay() {
    modCalls.push_back({ModCall::Play});
    // With nothing loaded the call is still logged and returns 1, but playing stays false.
    player.playing = player.loaded.kind == ModCall::Load;
    // The low 16 bits of b pick the instrument, so 0x00300005 answers to instrument 5, and syncs
    // sharing an instrument fire in registration order. The procs run while player.syncs is being
    // walked, so they must not add or remove syncs.
    if (mixFirstTickAtPlay)
        for (uint32_t instrument = 1; instrument <= 32; ++instrument)
            for (const ModCall& sync : player.syncs)
                if ((sync.b & 0xFFFF) == instrument) sync.proc(sync.result, firstTickNote, sync.c);
    return 1;
}
int modMusicSelectSubsong(uint32_t) {
    return 1;
}
void modMusicFree() {
    modCalls.push_back({ModCall::Free});
    player = {};
}
int modMusicIsActive() {
    return 1;
}

uint32_t modMusicSetSync(uint32_t type, uint32_t param, ModSyncProc proc, uint32_t user) {
    ModCall call{ModCall::SetSync, type, param, user};
    call.proc = proc;
    call.result = nextHandle++;
    modCalls.push_back(call);
    player.syncs.push_back(call);
    return call.result;
}
int modMusicRemoveSync(uint32_t handle) {
    modCalls.push_back({ModCall::RemoveSync, handle});
    // An unknown handle removes nothing, yet the call is logged and returns 1.
    std::erase_if(player.syncs, [handle](const ModCall& sync) { return sync.result == handle; });
    return 1;
}

void modRenderOffline(int16_t*, size_t) {}
float modEventDelay() {
    return eventDelay;
}
float modOutputLatency() {
    return eventDelay;
}
uint64_t modOfflineEventFrame() {
    return 0;
}
uint32_t modEventPosition() {
    return eventPosition;
}

uint32_t modMusicLengthMs() {
    return 0;
}
uint32_t modMusicPositionMs() {
    return 0;
}
int modMusicSeek(uint32_t, void (*)()) {
    return 0;
}
void modMusicPause(bool) {}
std::string modInitFailure() {
    return "no device in the stand-in";
}
bool modIsInDecoderFormat(uint64_t, const std::function<size_t(uint64_t, void*, size_t)>&) {
    return true; // and modDescribe then refuses it
}
ModuleVerdict modDescribe(const void*, size_t, uint32_t, ModuleDescription&, std::string& why) {
    why = "the recording stand-in describes no module";
    return ModuleVerdict::refused;
}
