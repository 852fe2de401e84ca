// The SDL output path: no device, and SDL's dummy driver mixing on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/modplayer/modplayer.h"
#include "tests/modplayer/fixtures.h"
#include "tests/support/environment.h"

namespace {

std::atomic<int> deviceEvents;
std::atomic<int> badEvents;
std::atomic<bool> offMainThread;
std::thread::id mainThread;

void countEvent(uint32_t, uint32_t data, uint32_t user) {
    if (user < 1 || user > 32 || (data & 0xFFFF) > 119) ++badEvents;
    if (std::this_thread::get_id() != mainThread) offMainThread = true;
    ++deviceEvents;
}

bool waitFor(int events) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deviceEvents < events && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return deviceEvents >= events;
}

std::vector<uint32_t> watchAll() {
    std::vector<uint32_t> handles;
    for (uint32_t n = 1; n <= 32; ++n)
        handles.push_back(modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, countEvent, n));
    return handles;
}

TEST(Device, InitialisationFailsCleanlyWithoutADevice) {
    setEnvironment("SDL_AUDIODRIVER", "vantrel-no-such-driver");
    EXPECT_EQ(modInit(-1, 44100, 0), 0);
    Bytes xm = fixtureXm();
    EXPECT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), modLoadLoop), 0);
    EXPECT_EQ(modMusicIsActive(), 0);
    modFree();
    // Nothing was left half open: the layer initialises again.
    ASSERT_EQ(modInitOffline(44100), 1);
    modFree();
}

TEST(Device, UnknownDevicesAndRatesAreRefused) {
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(modInit(0, 44100, 0), 0);
    EXPECT_EQ(modInit(1000, 44100, 0), 0);
    EXPECT_EQ(modInit(-1, 100000, 0), 0);
    ASSERT_EQ(modInit(-1, 44100, 0), 1);
    EXPECT_EQ(modInit(-1, 44100, 0), 0) << "already initialised";
    EXPECT_EQ(modInitOffline(44100), 0);
    modFree();
}

TEST(Device, TheDummyDriverMixesAndCallsBackOnItsThread) {
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    mainThread = std::this_thread::get_id();
    deviceEvents = 0;
    badEvents = 0;
    ASSERT_EQ(modInit(-1, 44100, 0), 1);
    Bytes xm = fixtureXm();
    ASSERT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), modLoadLoop), 1);
    ASSERT_EQ(modMusicPlay(), 1);
    watchAll();
    EXPECT_TRUE(waitFor(int(fixtureXmEvents().size()) + 2)) << "the module loops on";
    EXPECT_NE(modMusicIsActive(), 0);
    EXPECT_TRUE(offMainThread);
    EXPECT_EQ(badEvents, 0);
    modFree();
    EXPECT_EQ(modMusicIsActive(), 0);
}

std::atomic<float> longestDelay, shortestDelay;

void measureDelay(uint32_t, uint32_t, uint32_t) {
    float delay = modEventDelay();
    if (delay > longestDelay) longestDelay = delay;
    if (delay < shortestDelay) shortestDelay = delay;
    ++deviceEvents;
}

// The dummy driver queues nothing ahead of the mixer, so a tick is heard as many frames after
// the mix began as it lies into it: within one buffer of about 23 ms.
TEST(Device, EventDelaysCountTheFramesAheadOfTheTick) {
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    deviceEvents = 0;
    longestDelay = 0.0f;
    shortestDelay = 1.0f;
    ASSERT_EQ(modInit(-1, 44100, 0), 1);
    Bytes xm = fixtureXm();
    ASSERT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), modLoadLoop), 1);
    for (uint32_t n = 1; n <= 32; ++n)
        modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, measureDelay, n);
    ASSERT_EQ(modMusicPlay(), 1);
    EXPECT_TRUE(waitFor(int(fixtureXmEvents().size()) + 2));
    float latency = modOutputLatency();
    modFree();
    EXPECT_GE(shortestDelay, 0.0f);
    EXPECT_GT(longestDelay, 0.0f) << "ticks inside a mix wait for the frames before them";
    EXPECT_LT(longestDelay, 0.03f);
    EXPECT_GE(latency, 0.0f);
    EXPECT_LT(latency, 0.01f);
    EXPECT_EQ(modOutputLatency(), 0.0f) << "nothing is measured without a device";
}

// The main thread swaps modules and edits syncs while the device mixes; under the sanitizers a
// half-done change seen by the mixer shows as a use after free or a wrong user value.
TEST(Device, MainThreadChangesWhileMixing) {
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    badEvents = 0;
    ASSERT_EQ(modInit(-1, 44100, 0), 1);
    const Bytes modules[] = {fixtureXm(), fixtureMod()};
    for (int i = 0; i < 60; ++i) {
        const Bytes& module = modules[i % 2];
        modMusicFree();
        ASSERT_EQ(modMusicLoad(1, module.data(), 0, uint32_t(module.size()), modLoadLoop), 1);
        modMusicPlay();
        std::vector<uint32_t> handles = watchAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 7));
        for (size_t n = 0; n < handles.size(); n += 2)
            modMusicRemoveSync(handles[n]);
        if (i % 5 == 0) modMusicPlay();
    }
    deviceEvents = 0;
    EXPECT_TRUE(waitFor(1));
    modFree();
    EXPECT_EQ(badEvents, 0);
}

} // namespace
