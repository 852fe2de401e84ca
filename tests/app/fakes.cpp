/*
 * Stands in for the window and module player layers when the frame loop and start-up are tested.
 * Calls whose order matters append a line of text to the shared record, others bump a counter or
 * store a value, and answers come from fields a test sets beforehand or are fixed. Graphics are
 * not replaced here, so frames run on the real device. A test calls resetForStartup before each
 * start-up, which leaves both the record and the scene state fresh.
 */
#include "tests/app/fakes.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/window/window.h"
#include "scene/state.h"

FakePlatform fake;
// Stays set from the first reset on, so each later reset ends the device of the start-up before
// it.
static bool deviceCreated;

void resetForStartup() {
    // The device ends before the scene record is zeroed, so the record keeps no pointer to a
    // texture of the ended device.
    if (deviceCreated) gfxDestroy();
    deviceCreated = true;
    fake = FakePlatform{};
    resetState();
}

// ---- window ----

SDL_Window* windowCreate(const WindowRequest&, std::string&) {
    return nullptr;
}
int windowRefreshRate() {
    return 0;
}
void windowHideCursor() {}
void windowPollEvents() {}
bool windowHidden() {
    return false;
}
void windowWaitEvents(uint32_t) {}
const std::vector<int>& windowKeyPresses() {
    // Static because the caller gets a reference, which must outlive the call.
    static const std::vector<int> none;
    return none;
}
uint64_t windowTimeMs() {
    return 0;
}
void windowSleep(uint32_t milliseconds) {
    // Notes how many frames had been presented when the sleep began, so a test can check what was
    // on screen during it.
    fake.presentsAtSleep = gfxStats().presents;
    fake.calls.push_back("sleep " + std::to_string(milliseconds));
}
void windowErrorBox(const char* text, const char* caption, const char*) {
    fake.errorText = text;
    fake.errorCaption = caption;
    fake.calls.push_back("error box");
}
void windowExitProcess(int code) {
    // A process exit would end the whole test run without a verdict, so reaching this aborts
    // loudly instead.
    std::fprintf(stderr, "unexpected process exit %d\n", code);
    std::abort();
}

// ---- module player ----

uint32_t modGetVersion() {
    fake.calls.push_back("version");
    return fake.version;
}
int modInit(int device, uint32_t frequency, uint32_t flags) {
    // Arguments are joined by spaces, so device 1 at 48000 with flags 0 reads "init 1 48000 0".
    fake.calls.push_back("init " + std::to_string(device) + " " + std::to_string(frequency) + " " +
                         std::to_string(flags));
    return fake.initResult;
}
int modInitOffline(uint32_t) {
    fake.calls.push_back("init offline");
    return fake.initResult;
}
void modFree() {
    fake.calls.push_back("free");
}
void modSetLevel(float) {}
bool modRenderModule(const void*, size_t, uint32_t, uint32_t, double, std::vector<int16_t>&) {
    return false;
}
void modSetVolume(float level) {
    fake.volumes.push_back(level);
}
int modMusicLoad(int, const void*, uint32_t, uint32_t length, uint32_t flags) {
    fake.calls.push_back("load " + std::to_string(length) + " " + std::to_string(flags));
    return 1;
}
int modMusicPlay() {
    fake.calls.push_back("play");
    return 1;
}
int modMusicSelectSubsong(uint32_t) {
    return 1;
}
void modMusicFree() {
    fake.calls.push_back("music free");
}
int modMusicIsActive() {
    // Counted so that a test can tell whether and how often a frame asked.
    ++fake.activeQueries;
    return fake.activeResult;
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
uint32_t modMusicLoopCount() {
    return fake.loopCount;
}
void modLockMixer() {
    // A lock adds one and an unlock takes it back, so 0 after a frame means the calls were paired.
    ++fake.mixerLocks;
}
void modUnlockMixer() {
    --fake.mixerLocks;
}
uint32_t modMusicSetSync(uint32_t, uint32_t param, ModSyncProc, uint32_t) {
    // The handle is the low byte of the parameter: 0x0103 gives 3.
    return param & 0xFF;
}
int modMusicRemoveSync(uint32_t) {
    return 1;
}
void modRenderOffline(int16_t*, size_t) {}
uint64_t modOfflineEventFrame() {
    return 0;
}
uint32_t modEventPosition() {
    return 0;
}
void modMusicPause(bool paused) {
    fake.calls.push_back(paused ? "pause" : "resume");
}
std::string modInitFailure() {
    return fake.initFailure;
}
bool modIsInDecoderFormat(uint64_t, const std::function<size_t(uint64_t, void*, size_t)>&) {
    return true; // and modDescribe then refuses it
}
ModuleVerdict modDescribe(const void*, size_t, uint32_t, ModuleDescription&, std::string& why) {
    why = "the fake player describes no module";
    return ModuleVerdict::refused;
}
float modEventDelay() {
    return fake.eventDelay;
}
float modOutputLatency() {
    return fake.eventDelay;
}
