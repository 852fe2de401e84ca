#include <gtest/gtest.h>

#include "scene/state.h"
#include "assets/assets.h"
#include "music/music.h"
#include "tests/music/recording_modplayer.h"

namespace {

TEST(SongTable, RowsComeFromTheEmbeddedAssetsInOrder) {
    for (int r = 0; r < songCount; ++r) {
        EXPECT_EQ(songTable[r].title, assetTitles[r]) << r;
        EXPECT_EQ(songTable[r].module, assetSongs[r].bytes) << r;
        EXPECT_EQ(songTable[r].size, assetSongs[r].size) << r;
    }
}

// Checks one playSong's calls, starting at `at`; `removed` are the handles it should remove.
// Returns the handles it registered.
std::vector<uint32_t> expectPlaySong(size_t at, int row, const std::vector<uint32_t>& removed) {
    std::vector<uint32_t> registered;
    EXPECT_GE(modCalls.size(), at + 3 + 64);
    if (modCalls.size() < at + 3 + 64) return registered;
    EXPECT_EQ(modCalls[at].kind, ModCall::Free);
    const ModCall& load = modCalls[at + 1];
    EXPECT_EQ(load.kind, ModCall::Load);
    EXPECT_EQ(load.a, 1u); // from memory
    EXPECT_EQ(load.bytes, songTable[row].module);
    EXPECT_EQ(load.b, 0u); // offset
    EXPECT_EQ(load.c, songTable[row].size);
    EXPECT_EQ(load.d, 6u); // loop, sensitive ramping
    for (uint32_t n = 1; n <= 32; ++n) {
        SCOPED_TRACE(n);
        const ModCall& remove = modCalls[at + 2 * n];
        const ModCall& set = modCalls[at + 1 + 2 * n];
        EXPECT_EQ(remove.kind, ModCall::RemoveSync);
        EXPECT_EQ(remove.a, removed[n - 1]);
        EXPECT_EQ(set.kind, ModCall::SetSync);
        EXPECT_EQ(set.a, 1u);              // instrument sync
        EXPECT_EQ(set.b, 0xFFFF0000u + n); // any note of instrument n
        EXPECT_EQ(set.c, n);               // user value: the instrument
        EXPECT_EQ(set.proc, &onInstrumentSync);
        registered.push_back(set.result);
    }
    EXPECT_EQ(modCalls[at + 2 + 64].kind, ModCall::Play) << "the module plays after its syncs";
    return registered;
}

TEST(PlaySong, ReplacesTheModuleAndRegistersThirtyTwoSyncs) {
    for (uint32_t& h : state.music.syncHandles)
        h = 0;
    modCalls.clear();

    playSong(0); // the first one removes 32 handles that are all 0
    ASSERT_EQ(modCalls.size(), 3u + 64u);
    std::vector<uint32_t> handles = expectPlaySong(0, 0, std::vector<uint32_t>(32, 0));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(state.music.syncHandles[i], handles[i]);

    playSong(9);
    handles = expectPlaySong(67, 9, handles);

    // The same row again reloads and restarts it, replacing its own syncs.
    playSong(9);
    ASSERT_EQ(modCalls.size(), 3u * 67u);
    handles = expectPlaySong(134, 9, handles);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(state.music.syncHandles[i], handles[i]);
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
