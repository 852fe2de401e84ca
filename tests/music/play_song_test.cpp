#include <gtest/gtest.h>

#include <set>

#include "assets/assets.h"
#include "music/music.h"
#include "scene/state.h"
#include "tests/music/recording_modplayer.h"

namespace {

TEST(SongTable, RowsComeFromTheEmbeddedAssetsInOrder) {
    for (int r = 0; r < songCount; ++r) {
        EXPECT_EQ(songTable[r].title, assetTitles[r]) << r;
        EXPECT_EQ(songTable[r].module, assetSongs[r].bytes) << r;
        EXPECT_EQ(songTable[r].size, assetSongs[r].size) << r;
    }
}

// After playSong(row): that row's module is loaded from memory, looping with sensitive ramping,
// and plays, watched by exactly 32 syncs, one per instrument 1..32 and any note, whose handles
// the state keeps.
void expectPlaying(int row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(player.loaded.kind, ModCall::Load);
    EXPECT_EQ(player.loaded.a, 1u); // from memory
    EXPECT_EQ(player.loaded.bytes, songTable[row].module);
    EXPECT_EQ(player.loaded.b, 0u); // offset
    EXPECT_EQ(player.loaded.c, songTable[row].size);
    EXPECT_EQ(player.loaded.d, uint32_t(modLoadLoop | modLoadSensitiveRamp));
    EXPECT_TRUE(player.playing);
    ASSERT_EQ(player.syncs.size(), 32u);
    std::set<uint32_t> instruments;
    for (const ModCall& sync : player.syncs) {
        const uint32_t n = sync.c; // user value: the instrument
        EXPECT_EQ(sync.a, uint32_t(modSyncInstrument));
        EXPECT_EQ(sync.b, 0xFFFF0000u + n); // any note of instrument n
        EXPECT_EQ(sync.proc, &onInstrumentSync);
        EXPECT_EQ(state.music.syncHandles[n - 1], sync.result) << n;
        instruments.insert(n);
    }
    EXPECT_EQ(instruments.size(), 32u);
    EXPECT_EQ(*instruments.begin(), 1u);
    EXPECT_EQ(*instruments.rbegin(), 32u);
}

TEST(PlaySong, ReplacesTheModuleAndWatchesItsThirtyTwoInstruments) {
    resetState();
    player = {};
    playSong(0);
    expectPlaying(0);
    playSong(9);
    expectPlaying(9);
    // The same row again reloads and restarts it, with syncs of its own.
    const uint32_t before = state.music.syncHandles[0];
    playSong(9);
    expectPlaying(9);
    EXPECT_NE(state.music.syncHandles[0], before);
}

// A device thread may mix the song's first tick the moment it plays: the syncs are already there,
// so every watched instrument's first note raises its event.
TEST(PlaySong, SyncsArePresentBeforeTheFirstMixedTick) {
    for (uint32_t& h : state.music.syncHandles)
        h = 0;
    for (auto& t : state.music.noteHitTime)
        t = -1.0f;
    state.music.accentTimeA = -1.0f;
    state.music.accentTimeB = -1.0f;
    state.clock.sceneTime = 3.0f;
    state.music.currentSong = 0;
    mixFirstTickAtPlay = true;
    modCalls.clear();
    playSong(0);
    mixFirstTickAtPlay = false;
    recordHeardHits(3.0f);
    EXPECT_EQ(state.music.noteHitTime[firstTickNote], 3.0f);
    EXPECT_EQ(state.music.accentTimeA, 3.0f) << "song 0's instrument 1";
    EXPECT_EQ(state.music.accentTimeB, 3.0f) << "song 0's instrument 15";
}

} // namespace
