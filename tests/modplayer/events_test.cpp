// The instrument events of small modules built here, against their pattern data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

#include "tests/modplayer/fixtures.h"
#include "tests/modplayer/offline_session.h"

// Found by the matchers' messages through argument-dependent lookup.
void PrintTo(const ExpectedEvent& e, std::ostream* os) {
    *os << "{tick " << e.tick << ", instrument " << e.instrument << ", note " << e.note << "}";
}

namespace {

// The recorded events of one pass starting at `start`, as expected events.
std::vector<ExpectedEvent> asTicks(const std::vector<RecordedEvent>& events, uint64_t start) {
    std::vector<ExpectedEvent> ticks;
    for (const RecordedEvent& e : events) {
        // A failure here is recorded but does not stop the helper; the division then rounds down
        // to the tick the event lies in. No event may come before `start`, as the unsigned
        // difference would wrap.
        EXPECT_EQ((e.frame - start) % framesPerTick, 0u) << "event off a tick start";
        ticks.push_back({int((e.frame - start) / framesPerTick), e.instrument, e.note});
    }
    return ticks;
}

// Pointwise hands over each pair as a tuple, the recorded event first and the expected one second.
// It also demands equal lengths, so missing or extra events fail as well.
MATCHER(SameEvent, "") {
    const ExpectedEvent& a = std::get<0>(arg);
    const ExpectedEvent& b = std::get<1>(arg);
    return a.tick == b.tick && a.instrument == b.instrument && a.note == b.note;
}

TEST_F(Offline, ExtendedModuleEventsFollowThePatternData) {
    std::vector<uint32_t> handles = playWatched(fixtureXm(), modLoadLoop | modLoadSensitiveRamp);
    ASSERT_EQ(handles.size(), 32u);
    for (uint32_t h : handles)
        EXPECT_NE(h, 0u);
    EXPECT_EQ(modMusicSetSync(modSyncInstrument, 0xFFFF0000u + 33, recordEvent, 33), 0u);
    // Removed before anything is rendered, so the strike on row 11 must be missing from the
    // recording while its neighbours stay.
    EXPECT_EQ(modMusicRemoveSync(handles[6]), 1); // instrument 7 is no longer watched
    render(size_t(fixtureXmPassTicks) * framesPerTick);

    std::vector<ExpectedEvent> expected = fixtureXmEvents();
    std::erase_if(expected, [](const ExpectedEvent& e) { return e.instrument == 7; });
    EXPECT_THAT(asTicks(recordedEvents, 0), ::testing::Pointwise(SameEvent(), expected));
    // Each sync carries its instrument number as the user value, and handles[n] watches instrument
    // n + 1.
    for (const RecordedEvent& e : recordedEvents)
        EXPECT_EQ(e.handle, handles[e.instrument - 1]);
    // The volume column gives 32; instrument 2 alone plays at its own 40; the others at 64.
    ASSERT_GE(recordedEvents.size(), 7u);
    EXPECT_EQ(recordedEvents[0].volume, 64u);
    EXPECT_EQ(recordedEvents[1].volume, 32u);
    // Event 6 is the B-7 on row 9, which has no volume column and so falls back to the
    // instrument's volume.
    EXPECT_EQ(recordedEvents[6].volume, 40u);
}

TEST_F(Offline, ProTrackerModuleEventsFollowThePatternData) {
    // Syncs are accepted for all 32 instrument numbers, although this module has 31 samples.
    ASSERT_EQ(playWatched(fixtureMod(), modLoadLoop).size(), 32u);
    render(size_t(fixtureModPassTicks) * framesPerTick);
    EXPECT_THAT(asTicks(recordedEvents, 0), ::testing::Pointwise(SameEvent(), fixtureModEvents()));
    ASSERT_GE(recordedEvents.size(), 2u);
    EXPECT_EQ(recordedEvents[0].volume, 64u);
    EXPECT_EQ(recordedEvents[1].volume, 32u); // C20
}

TEST_F(Offline, LoopingKeepsPlayingAndCallingBack) {
    for (const auto& [module, events, passTicks] :
         {std::tuple{fixtureXm(), fixtureXmEvents(), fixtureXmPassTicks},
          std::tuple{fixtureMod(), fixtureModEvents(), fixtureModPassTicks}}) {
        // Each module needs a fresh session: the checks below take pass n to start at frame n *
        // pass, counted from zero.
        modFree();
        ASSERT_EQ(modInitOffline(44100), 1);
        recordedEvents.clear();
        playWatched(module, modLoadLoop);
        uint64_t pass = uint64_t(passTicks) * framesPerTick;
        for (int n = 0; n < 3; ++n)
            render(pass);
        EXPECT_NE(modMusicIsActive(), 0);
        ASSERT_EQ(recordedEvents.size(), 3 * events.size());
        // Slices the recording by pass. With the 10 events of the extended module, pass 1 is
        // events 10 to 19, and their ticks must match the first pass once its start is subtracted.
        for (int n = 0; n < 3; ++n) {
            std::vector<RecordedEvent> one(recordedEvents.begin() + n * events.size(),
                                           recordedEvents.begin() + (n + 1) * events.size());
            EXPECT_THAT(asTicks(one, n * pass), ::testing::Pointwise(SameEvent(), events))
                << "pass " << n;
        }
        // Sound must go on into a fourth pass, not just the callbacks.
        EXPECT_FALSE(silent(render(4096)));
    }
}

TEST_F(Offline, WithoutTheLoopFlagTheModuleEndsAfterOnePass) {
    playWatched(fixtureMod(), 0);
    size_t pass = size_t(fixtureModPassTicks) * framesPerTick;
    // The 10000 frames past the end show that nothing starts again: the event count stays at one
    // pass and the tail is silent.
    std::vector<int16_t> audio = render(pass + 10000);
    EXPECT_EQ(modMusicIsActive(), 0);
    EXPECT_EQ(recordedEvents.size(), fixtureModEvents().size());
    // Each frame is two values, left and right, so the pass takes up 2 * pass of them.
    EXPECT_FALSE(silent(std::vector<int16_t>(audio.begin(), audio.begin() + 2 * pass)));
    EXPECT_TRUE(silent(audio, pass));
}

TEST_F(Offline, EventPositionsAndAudioDoNotDependOnTheChunkSize) {
    std::vector<std::vector<RecordedEvent>> events;
    std::vector<std::vector<int16_t>> audio;
    // From one chunk size far larger than a tick down to single frames, so that ticks fall at the
    // start, inside and at the end of chunks.
    for (size_t chunk : {size_t(200000), size_t(1000), size_t(37), size_t(1)}) {
        modFree();
        ASSERT_EQ(modInitOffline(44100), 1);
        recordedEvents.clear();
        playWatched(fixtureXm(), modLoadLoop);
        // The 555 extra frames carry the render over the loop point, so the restart is compared
        // too.
        audio.push_back(render(size_t(fixtureXmPassTicks) * framesPerTick + 555, chunk));
        events.push_back(recordedEvents);
    }
    // The first run is the reference. The size check comes first because the loop below indexes
    // both recordings by the same number.
    for (size_t i = 1; i < events.size(); ++i) {
        ASSERT_EQ(events[i].size(), events[0].size());
        for (size_t e = 0; e < events[0].size(); ++e)
            EXPECT_EQ(events[i][e].frame, events[0][e].frame);
        EXPECT_EQ(audio[i], audio[0]);
    }
}

TEST_F(Offline, SyncsFilterByNoteAndStaleHandlesAreIgnored) {
    ASSERT_EQ(modMusicSetSync(modSyncInstrument, 0xFFFF0001u, recordEvent, 1), 0u)
        << "no module loaded";
    std::vector<uint32_t> handles = playWatched(fixtureXm(), modLoadLoop);
    // With every watching sync gone, the events recorded later can come from none but the one set
    // below.
    for (uint32_t h : handles)
        ASSERT_EQ(modMusicRemoveSync(h), 1);
    EXPECT_EQ(modMusicRemoveSync(0), 0);
    EXPECT_EQ(modMusicRemoveSync(handles[0]), 0);
    // The upper 16 bits select the note and the lower 16 the instrument, with 0xFFFF above
    // standing for any note. This one asks for note 50 on instrument 1.
    uint32_t onlyD4 = modMusicSetSync(modSyncInstrument, (50u << 16) | 1, recordEvent, 100);
    EXPECT_NE(onlyD4, 0u);
    for (uint32_t h : handles)
        EXPECT_NE(onlyD4, h) << "handles are not reused";
    // Instrument 0, instrument 33 and note 120 each lie just outside the accepted range.
    for (uint32_t invalid : {0xFFFF0000u, 0xFFFF0000u + 33, (120u << 16) | 1})
        EXPECT_EQ(modMusicSetSync(modSyncInstrument, invalid, recordEvent, 0), 0u);
    EXPECT_EQ(modMusicSetSync(2, 0xFFFF0001u, recordEvent, 0), 0u);
    EXPECT_EQ(modMusicSetSync(modSyncInstrument, 0xFFFF0001u, nullptr, 0), 0u);
    render(size_t(fixtureXmPassTicks) * framesPerTick);
    // Instrument 1 also strikes note 48 on row 0, which the filter must drop. The D-4 on row 1
    // passes, at tick 6 with six ticks to a row.
    ASSERT_EQ(recordedEvents.size(), 1u);
    EXPECT_EQ(recordedEvents[0].instrument, 100u); // the user value
    EXPECT_EQ(recordedEvents[0].note, 50u);
    EXPECT_EQ(recordedEvents[0].frame, uint64_t(6 * framesPerTick));
}

} // namespace
