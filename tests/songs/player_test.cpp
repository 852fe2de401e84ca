// The songs through the program's own module player, offline, as playSong sets it up: looped
// with volume ramping, syncs on instruments 1 to 32 for any note. Its events and its mix must
// give the accents and the level the songs were made for.
#include "assets/assets.h"
#include "platform/modplayer/modplayer.h"
#include "tests/songs/song_analysis.h"
#include "tools/songs/songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t rate = 44100;
std::vector<NoteHit> syncHits; // written by the sync callback on this thread (offline mixing)

void onSync(uint32_t, uint32_t data, uint32_t user) {
    syncHits.push_back({double(modOfflineEventFrame()) / rate, int(user), int(data & 0xFFFF)});
}

struct Rendered {
    std::vector<NoteHit> hits;
    double peak = 0;
    int clipped = 0;
};

Rendered renderMinute(int row) {
    const std::vector<uint8_t> bytes(assetSongs[row].bytes,
                                     assetSongs[row].bytes + assetSongs[row].size);
    Rendered r;
    modInitOffline(rate);
    syncHits.clear();
    EXPECT_NE(0, modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()),
                              modLoadLoop | modLoadSensitiveRamp));
    modMusicPlay();
    for (uint32_t n = 1; n <= 32; ++n)
        modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, onSync, n);
    std::vector<int16_t> buffer(2 * 4410);
    for (int block = 0; block < 600; ++block) { // 60 s
        modRenderOffline(buffer.data(), 4410);
        for (int16_t s : buffer) {
            r.peak = std::max(r.peak, std::abs(s) / 32768.0);
            if (s >= 32767 || s <= -32767) ++r.clipped;
        }
    }
    modFree();
    r.hits = syncHits;
    return r;
}

class PlayerSong : public testing::TestWithParam<int> {};

TEST_P(PlayerSong, AccentsArriveAsSyncsAndTheMinuteIsNotClipped) {
    int row = GetParam();
    Rendered r = renderMinute(row);
    SongAnalysis a;
    a.hits = r.hits;
    a.loopSeconds = 60;
    AccentStats s = accentStats(row, a, 20);
    EXPECT_GE(s.firstA, 0);
    EXPECT_GE(s.firstB, 0);
    EXPECT_LE(s.firstA, 20.0);
    EXPECT_LE(s.firstB, 20.0);
    EXPECT_LE(s.longestGapA, 4.0);
    EXPECT_LE(s.longestGapB, 4.0);
    EXPECT_EQ(0, r.clipped);
    EXPECT_LT(20 * std::log10(r.peak), -0.3);
    for (const NoteHit& h : r.hits) {
        EXPECT_GE(h.note, 0);
        EXPECT_LE(h.note, 119);
    }
}

// The whole first pass near the loudness of the modules users bring (-14 LUFS), by the mix and
// not by clipping: its peaks between samples stay a decibel under full scale.
TEST_P(PlayerSong, FirstPassIsNearFourteenLufsWithATruePeakUnderMinusOne) {
    int row = GetParam();
    std::vector<uint8_t> bytes = songFile(row);
    double seconds = double(composeRow(row).orders.size()) * patternSeconds(planOfRow(row));
    modInitOffline(rate);
    ASSERT_NE(0, modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()),
                              modLoadLoop | modLoadSensitiveRamp));
    modMusicPlay();
    std::vector<int16_t> audio(2 * size_t(seconds * rate / 4410 + 1) * 4410);
    for (size_t at = 0; at < audio.size(); at += 2 * 4410)
        modRenderOffline(audio.data() + at, 4410);
    modFree();
    audio.resize(2 * size_t(seconds * rate));
    EXPECT_NEAR(integratedLoudness(audio, rate), -14.5, 1.5);
    EXPECT_LE(truePeakDb(audio), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayerSong, testing::Range(0, songCount));

TEST(PlayerSongs, RowTwosInstrumentFiveReportsBothRegisters) {
    bool high = false, low = false;
    for (const NoteHit& h : renderMinute(2).hits)
        if (h.instrument == 5) (h.note >= 60 ? high : low) = true;
    EXPECT_TRUE(high);
    EXPECT_TRUE(low);
}

} // namespace
