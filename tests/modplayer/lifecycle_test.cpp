// Loading, playing, restarting and freeing the one current module.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/modplayer/fixtures.h"
#include "tests/modplayer/offline_session.h"

namespace {

// Covers both ways a sync could outlive its module: ringing on after the free, and passing on to
// the next load.
TEST_F(Offline, FreeThenIsActiveGivesZero) {
    playWatched(fixtureXm(), modLoadLoop);
    render(10000);
    EXPECT_NE(modMusicIsActive(), 0);
    modMusicFree();
    EXPECT_EQ(modMusicIsActive(), 0);
    // Baseline for both later comparisons. The list is not cleared, so one late event from the
    // freed module, or one raised by the module loaded next, would push the size past it.
    size_t before = recordedEvents.size();
    EXPECT_TRUE(silent(render(44100)));
    EXPECT_EQ(recordedEvents.size(), before) << "the syncs went with the module";
    EXPECT_EQ(modMusicSetSync(modSyncInstrument, 0xFFFF0001u, recordEvent, 1), 0u);
    modMusicFree(); // harmless when nothing is loaded
    EXPECT_EQ(modMusicPlay(), 0);
    EXPECT_EQ(modMusicIsActive(), 0);
    Bytes xm = fixtureXm();
    ASSERT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), modLoadLoop), 1);
    modMusicPlay();
    render(44100);
    EXPECT_EQ(recordedEvents.size(), before) << "a new module starts without syncs";
}

TEST_F(Offline, ALoadedModuleWaitsForPlay) {
    Bytes xm = fixtureXm();
    ASSERT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), modLoadLoop), 1);
    EXPECT_EQ(modMusicIsActive(), 0);
    ASSERT_NE(modMusicSetSync(modSyncInstrument, 0xFFFF0001u, recordEvent, 1), 0u);
    // These frames count in the session although nothing plays, which is why the first event below
    // falls at 20000 and not at 0.
    EXPECT_TRUE(silent(render(20000)));
    EXPECT_TRUE(recordedEvents.empty());
    EXPECT_EQ(modMusicPlay(), 1);
    EXPECT_NE(modMusicIsActive(), 0);
    // 100 frames stay well inside the first tick of 882, so only events of the first row can be
    // recorded.
    render(100);
    ASSERT_FALSE(recordedEvents.empty());
    EXPECT_EQ(recordedEvents[0].frame, 20000u) << "the first row sounds where play started";
}

TEST_F(Offline, PlayAgainRestartsFromTheBeginningAndKeepsTheSyncs) {
    playWatched(fixtureXm(), modLoadLoop);
    std::vector<int16_t> first = render(30000);
    recordedEvents.clear();
    ASSERT_EQ(modMusicPlay(), 1);
    std::vector<int16_t> again = render(30000);
    EXPECT_EQ(again, first);
    ASSERT_FALSE(recordedEvents.empty());
    EXPECT_EQ(recordedEvents[0].frame, 30000u);
    EXPECT_EQ(recordedEvents[0].instrument, 1u);
    EXPECT_EQ(recordedEvents[0].note, 48u);
}

TEST_F(Offline, AFinishedModulePlaysAgain) {
    playWatched(fixtureMod(), 0);
    // One pass is 48 x 882 = 42,336 frames. Without modLoadLoop the module stops there, and the
    // extra 1,000 frames carry the mixer past the end.
    render(size_t(fixtureModPassTicks) * framesPerTick + 1000);
    ASSERT_EQ(modMusicIsActive(), 0);
    recordedEvents.clear();
    ASSERT_EQ(modMusicPlay(), 1);
    EXPECT_NE(modMusicIsActive(), 0);
    render(size_t(fixtureModPassTicks) * framesPerTick);
    EXPECT_EQ(recordedEvents.size(), fixtureModEvents().size());
}

// A plain TEST, since the first load has to run before any modInitOffline; the body makes that
// call itself.
TEST(Lifecycle, NothingLoadsBeforeInitialisationOrAfterFree) {
    Bytes xm = fixtureXm();
    EXPECT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), 0), 0);
    EXPECT_EQ(modMusicIsActive(), 0);
    ASSERT_EQ(modInitOffline(44100), 1);
    EXPECT_EQ(modInitOffline(44100), 0) << "already initialised";
    EXPECT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), 0), 1);
    modFree();
    EXPECT_EQ(modMusicIsActive(), 0);
    EXPECT_EQ(modMusicLoad(1, xm.data(), 0, uint32_t(xm.size()), 0), 0);
    modFree(); // harmless twice
    // Tried only after modFree: while initialised, modInitOffline gives 0 for 44100 too, and the
    // check would prove nothing about these rates.
    for (uint32_t rate : {0u, 3999u, 49171u})
        EXPECT_EQ(modInitOffline(rate), 0);
}

} // namespace

namespace {

// Compares each sample with the one two places back, the same channel's previous frame in
// interleaved stereo. from and to count samples; fewer than three in range give 0.
int largestStep(const std::vector<int16_t>& audio, size_t from, size_t to) {
    int step = 0;
    for (size_t i = from + 2; i < to; ++i)
        step = std::max(step, std::abs(audio[i] - audio[i - 2]));
    return step;
}

TEST_F(Offline, VolumeMovesGraduallyToItsLevelAndDownToSilence) {
    const size_t block = 1024;
    playWatched(fixtureXm(), modLoadLoop);
    std::vector<int16_t> full = render(8 * block, block);
    // Starts over so that the second take matches full frame for frame. half begins two blocks in,
    // or 4 x 1,024 samples, hence the shift of 4 * block in the comparison.
    modMusicPlay();
    render(2 * block, block);
    modSetVolume(0.5f);
    std::vector<int16_t> half = render(6 * block, block);
    // After the ramp block, exactly scaled (samples: two a frame).
    for (size_t i = 2 * block; i < 12 * block; ++i)
        ASSERT_EQ(half[i], int16_t(float(full[i + 4 * block]) * 0.5f)) << "sample " << i;
    modSetVolume(0.0f);
    std::vector<int16_t> out = render(3 * block, block);
    EXPECT_TRUE(silent(out, block)) << "silent after one block";
    // The ramp down to silence moves no faster than the music itself: no click.
    EXPECT_LE(largestStep(out, 0, 2 * block), largestStep(full, 0, full.size()) + 64);
    EXPECT_FALSE(silent(out)) << "the first block fades rather than cuts";
    modSetVolume(1.0f);
    EXPECT_FALSE(silent(render(block, block)));
}

} // namespace
