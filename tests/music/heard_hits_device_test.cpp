// The instrument syncs on a real output thread: SDL's dummy driver mixes a built-in song on its
// own thread, whose callback queues the hits while the main thread moves the clock and records
// them. Under ThreadSanitizer this is the hand-over between the two threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"
#include "tests/support/environment.h"

namespace {

TEST(HeardHitsOnTheDevice, NotesStruckOnTheMixingThreadAreRecordedOnTheMainOne) {
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    resetState();
    ASSERT_EQ(modInit(-1, 44100, 0), 1);
    for (float& t : state.music.noteHitTime)
        t = -1.0f;
    playSong(0);
    const auto start = std::chrono::steady_clock::now();
    int recorded = 0;
    while (recorded == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::chrono::duration<float> elapsed = std::chrono::steady_clock::now() - start;
        // The clock runs a minute ahead, so that every queued hit is due when it is recorded.
        state.clock.sceneTime = elapsed.count() + 60.0f;
        recordHeardHits(state.clock.sceneTime);
        recorded = 0;
        for (float t : state.music.noteHitTime)
            recorded += t >= 0.0f;
    }
    modFree();
    EXPECT_GT(recorded, 0) << "no note of song 0 was heard within 10 s";
    EXPECT_GE(state.music.accentTimeA, 0.0f);
}

} // namespace
