#include <gtest/gtest.h>

#include "music/music.h"
#include "scene/state.h"
#include "tests/music/recording_modplayer.h"

namespace {

constexpr uint8_t none = 0, a = accentA, b = accentB, both = accentA | accentB;

TEST(AccentRules, EachSongsInstrumentsSetTheirAccents) {
    struct Case {
        int song;
        uint32_t instrument, note;
        uint8_t accents;
    } cases[] = {
        {0, 1, 48, a},    {0, 15, 48, b},    {0, 2, 48, none},  {0, 14, 48, none}, {1, 4, 0, a},
        {1, 1, 119, b},   {1, 15, 48, none}, {2, 5, 60, a},     {2, 5, 119, a},    {2, 5, 59, b},
        {2, 5, 0, b},     {2, 4, 60, none},  {2, 6, 59, none},  {3, 2, 30, a},     {3, 4, 30, both},
        {3, 4, 90, both}, {3, 3, 30, none},  {4, 2, 50, a},     {4, 6, 50, a},     {4, 4, 50, b},
        {4, 5, 50, none}, {5, 4, 50, a},     {5, 5, 50, b},     {5, 1, 50, none},  {6, 14, 50, a},
        {6, 3, 50, b},    {6, 1, 50, none},  {7, 14, 50, a},    {7, 1, 50, b},     {7, 3, 50, none},
        {8, 10, 50, a},   {8, 13, 50, a},    {8, 12, 50, b},    {8, 11, 50, none}, {9, 3, 50, a},
        {9, 2, 50, b},    {9, 1, 50, none},  {9, 32, 50, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accentsOf(c.song, c.instrument, c.note), c.accents)
            << "song " << c.song << " instrument " << c.instrument << " note " << c.note;
}

class InstrumentSync : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoState::Music& m = state.music;
        for (auto& t : m.noteHitTime)
            t = -1.0f;
        m.accentTimeA = -1.0f;
        m.accentTimeB = -1.0f;
        state.clock.sceneTime = 12.5f;
    }
    void TearDown() override { eventDelay = 0; }
    static float noteTime(int note) { return state.music.noteHitTime[note]; }
    // A hit mixed now, and the frame that follows at the same scene time.
    static void hitNow(uint32_t data, uint32_t instrument) {
        onInstrumentSync(1, data, instrument);
        recordHeardHits(state.clock.sceneTime);
    }
};

TEST_F(InstrumentSync, RecordsTheNoteAndTheSongsAccents) {
    state.music.currentSong = 2;
    hitNow(40u << 16 | 60, 5); // the volume in the high bits is ignored
    EXPECT_EQ(noteTime(60), 12.5f);
    EXPECT_EQ(state.music.accentTimeA, 12.5f);
    EXPECT_EQ(state.music.accentTimeB, -1.0f);

    state.clock.sceneTime = 13.0f;
    hitNow(64u << 16 | 59, 5);
    EXPECT_EQ(noteTime(59), 13.0f);
    EXPECT_EQ(noteTime(60), 12.5f);
    EXPECT_EQ(state.music.accentTimeA, 12.5f);
    EXPECT_EQ(state.music.accentTimeB, 13.0f);

    // After a switch the same instrument is judged by the new song's rules; old times stay.
    state.music.currentSong = 3;
    state.clock.sceneTime = 14.0f;
    hitNow(119, 4);
    EXPECT_EQ(noteTime(119), 14.0f);
    EXPECT_EQ(noteTime(59), 13.0f);
    EXPECT_EQ(state.music.accentTimeA, 14.0f);
    EXPECT_EQ(state.music.accentTimeB, 14.0f);
}

TEST_F(InstrumentSync, NoteOutsideTheTableIsIgnored) {
    state.music.currentSong = 3;
    // 120 would land just past the table, on the accent times that follow it.
    for (uint32_t note : {120u, 121u, 0xFFFFu}) {
        hitNow(10u << 16 | note, 4);
        for (int n = 0; n < 120; ++n)
            EXPECT_EQ(noteTime(n), -1.0f) << n;
        EXPECT_EQ(state.music.accentTimeA, -1.0f) << note;
        EXPECT_EQ(state.music.accentTimeB, -1.0f) << note;
    }
}

// The user's own modules: a hit sets the accents found for the order position it is mixed at.
TEST_F(InstrumentSync, OwnMusicTakesTheAccentsOfThePositionPlaying) {
    DemoState::Music& m = state.music;
    m.ownMusic = true;
    m.foundAccentA[0] = 2;
    m.foundAccentB[0] = 3;
    m.foundAccentA[7] = 4;
    m.foundAccentB[7] = 2;
    const struct {
        uint32_t position, instrument;
        float wantA, wantB; // accent times after the hit at 12.5 s; -1 untouched
    } cases[] = {
        {0, 2, 12.5f, -1}, {0, 3, -1, 12.5f}, {0, 4, -1, -1}, {7, 2, -1, 12.5f},
        {7, 4, 12.5f, -1}, {7, 3, -1, -1},    {8, 2, -1, -1}, // a position with nothing found
    };
    for (const auto& c : cases) {
        m.accentTimeA = -1.0f;
        m.accentTimeB = -1.0f;
        eventPosition = c.position;
        hitNow(50, c.instrument);
        EXPECT_EQ(m.accentTimeA, c.wantA) << c.position << ": " << c.instrument;
        EXPECT_EQ(m.accentTimeB, c.wantB) << c.position << ": " << c.instrument;
    }
    eventPosition = 0;
    m.ownMusic = false;
    for (uint32_t p : {0u, 7u}) {
        m.foundAccentA[p] = 0;
        m.foundAccentB[p] = 0;
    }
}

// With audio queued ahead of the mixer, a hit takes the scene time at which its tick is heard,
// and is recorded in the first frame that reaches it: until then the last one keeps its time.
TEST_F(InstrumentSync, AHitIsRecordedWhenItsTickIsHeard) {
    state.music.currentSong = 2;
    state.clock.sceneTime = 20.0f;
    hitNow(60, 5);
    eventDelay = 0.05f; // the output runs 50 ms behind the mixer
    state.clock.sceneTime = 21.0f;
    onInstrumentSync(1, 60, 5); // sets accent A
    onInstrumentSync(1, 59, 5); // sets accent B, heard with it
    for (float frame : {21.0f, 21.016f, 21.033f}) {
        recordHeardHits(frame);
        EXPECT_EQ(noteTime(60), 20.0f) << frame;
        EXPECT_EQ(noteTime(59), -1.0f) << frame;
        EXPECT_EQ(state.music.accentTimeA, 20.0f) << frame;
    }
    recordHeardHits(21.05f);
    EXPECT_EQ(noteTime(60), 21.05f);
    EXPECT_EQ(noteTime(59), 21.05f);
    EXPECT_EQ(state.music.accentTimeA, 21.05f);
    EXPECT_EQ(state.music.accentTimeB, 21.05f);
}

} // namespace
