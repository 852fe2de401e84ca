// resetState() starts the whole record over: the shared fields, the playlist, the queue of
// heard hits (whose counters a field-by-field reset would miss) and the passes' own records.
#include <gtest/gtest.h>

#include "music/music.h"
#include "music/playlist.h"
#include "scene/state.h"

namespace {

TEST(StateReset, EveryRecordStartsOverAtZero) {
    state.clock.sceneTime = 12.5f;
    state.clock.songStarted = true;
    state.clock.loopsSeen = 3;
    state.music.currentSong = 4;
    state.music.ownMusic = true;
    state.music.foundAccentA[3] = 7;
    state.music.noteHitTime[40] = 3.0f;
    state.input.exiting = true;
    state.metaballs.phase = 2.0f;
    state.effects.rayFan[10].colour = 0xFF00FF00u;
    state.modelMeshes.push_back({nullptr, "0display"});
    useOwnPlaylist({{"a.xm", "a", "XM", 4, 1000}, {"b.xm", "b", "XM", 4, 2000}}, true);
    ASSERT_TRUE(ownPlaylist());
    // Two hits queued, one of them taken: both counters move off zero.
    queueHit(1.0f, 50, accentA);
    queueHit(20.0f, 51, 0);
    recordHeardHits(1.0f);
    ASSERT_EQ(state.music.noteHitTime[50], 1.0f);

    resetState();

    EXPECT_EQ(state.clock.sceneTime, 0.0f);
    EXPECT_FALSE(state.clock.songStarted);
    EXPECT_EQ(state.clock.loopsSeen, 0u);
    EXPECT_EQ(state.music.currentSong, 0);
    EXPECT_FALSE(state.music.ownMusic);
    EXPECT_EQ(state.music.foundAccentA[3], 0);
    EXPECT_EQ(state.music.noteHitTime[40], 0.0f);
    EXPECT_EQ(state.music.noteHitTime[50], 0.0f);
    EXPECT_EQ(state.music.accentTimeA, 0.0f);
    EXPECT_FALSE(state.input.exiting);
    EXPECT_EQ(state.metaballs.phase, 0.0f);
    EXPECT_EQ(state.effects.rayFan[10].colour, 0u);
    EXPECT_TRUE(state.modelMeshes.empty());
    EXPECT_FALSE(ownPlaylist());
    EXPECT_EQ(playlistLength(), songCount);
    EXPECT_EQ(state.music.heard.written, 0u);
    EXPECT_EQ(state.music.heard.taken, 0u);

    // The hit left waiting before the reset is gone; a new one is recorded from slot 0 on.
    recordHeardHits(30.0f);
    EXPECT_EQ(state.music.noteHitTime[51], 0.0f);
    queueHit(5.0f, 60, accentB);
    recordHeardHits(5.0f);
    EXPECT_EQ(state.music.noteHitTime[60], 5.0f);
    EXPECT_EQ(state.music.accentTimeB, 5.0f);
}

} // namespace
