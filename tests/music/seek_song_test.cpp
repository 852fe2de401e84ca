// Seeking with the real module player, offline: the sound after a seek is the sound of a run from
// the song's start at the new place, the display time moves by the same seconds, and the note
// bars and accents flash on from there, with nothing the old place had queued.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

namespace {

constexpr uint32_t rate = 44100;
constexpr size_t frameFrames = rate / 60;

// Mixes `seconds` of sound a frame at a time, the scene clock moving with it and the heard hits
// recorded as a frame does.
void play(float seconds, std::vector<int16_t>& sound) {
    for (int i = 0; i < int(std::lround(seconds * 60.0f)); ++i) {
        std::vector<int16_t> block(frameFrames * 2);
        modRenderOffline(block.data(), frameFrames);
        sound.insert(sound.end(), block.begin(), block.end());
        state.clock.sceneTime = state.clock.sceneTime + 1.0f / 60.0f;
        recordHeardHits(state.clock.sceneTime);
    }
}

bool sameSound(const std::vector<int16_t>& heard, size_t from, const std::vector<int16_t>& run,
               double runSeconds) {
    const size_t at = size_t(std::llround(runSeconds * rate)) * 2;
    const size_t count = heard.size() - from;
    return run.size() >= at + count &&
           std::equal(heard.begin() + ptrdiff_t(from), heard.end(), run.begin() + ptrdiff_t(at));
}

TEST(SeekSong, MovesSoundDisplayTimeAndHitsToTheNewPlace) {
    const SongEntry& song = songTable[0];
    std::vector<int16_t> run;
    ASSERT_TRUE(modRenderModule(song.module, song.size, modLoadLoop | modLoadSensitiveRamp, rate,
                                20.0, run));
    const std::string file =
        (std::filesystem::temp_directory_path() / ("seek-song-" + std::to_string(getpid()) + ".xm"))
            .string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(song.module), std::streamsize(song.size));
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "an own module" : "a built-in song");
        resetState();
        ASSERT_EQ(modInitOffline(rate), 1);
        if (own) {
            state.music.ownMusic = true;
            std::string why;
            PlaylistEntry entry;
            entry.path = file;
            ASSERT_TRUE(playOwnSong(entry, true, why)) << why;
        } else {
            playSong(0);
        }
        std::vector<int16_t> heard;
        play(5.0f, heard);
        EXPECT_NEAR(songPosition(), 5.0f, 0.001f);
        EXPECT_NEAR(songLength(), 125.2f, 0.1f);

        // A hit the old place still had on its way out.
        const float seekAt = state.clock.sceneTime;
        constexpr uint32_t staleNote = 1;
        queueHit(seekAt + 0.5f, staleNote, accentA);
        for (float& t : state.music.noteHitTime)
            t = -1.0f;
        state.music.accentTimeA = -1.0f;
        ASSERT_TRUE(seekSong(songPosition() + seekStep));
        EXPECT_NEAR(songPosition(), 15.0f, 0.001f);
        EXPECT_NEAR(state.music.seekedSeconds, 10.0f, 0.001f);
        size_t from = heard.size();
        play(3.0f, heard);
        EXPECT_TRUE(sameSound(heard, from, run, 15.0)) << "the sound is not the song's at 15 s";
        EXPECT_EQ(state.music.noteHitTime[staleNote], -1.0f) << "a stale hit was recorded";
        int flashed = 0;
        for (float t : state.music.noteHitTime)
            flashed += t > seekAt;
        EXPECT_GT(flashed, 0) << "no note bar flashed after the seek";
        EXPECT_GT(state.music.accentTimeA, seekAt) << "no accent after the seek";

        // Back past the start: the song's start.
        ASSERT_TRUE(seekSong(songPosition() - 3 * seekStep));
        EXPECT_EQ(songPosition(), 0.0f);
        EXPECT_NEAR(state.music.seekedSeconds, 10.0f - 18.0f, 0.001f);
        from = heard.size();
        play(1.0f, heard);
        EXPECT_TRUE(sameSound(heard, from, run, 0.0)) << "the sound is not the song's start";
        modFree();
    }
    std::filesystem::remove(file);
}

} // namespace
