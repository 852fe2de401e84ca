// An offline player session for a test: initialised at 44,100 Hz, freed at the end, recording
// every sync callback with the stream position it fell on.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/modplayer/modplayer.h"
#include "tests/modplayer/module_builder.h"

struct RecordedEvent {
    uint64_t frame;
    uint32_t handle;
    uint32_t instrument; // the user value
    uint32_t note;
    uint32_t volume;
};

extern std::vector<RecordedEvent> recordedEvents;

// The callback the sessions register; records into recordedEvents.
void recordEvent(uint32_t handle, uint32_t data, uint32_t user);

// Loads and plays the module and registers syncs for instruments 1 to 32 as the jukebox does
// (user value = instrument). Returns the handles, index n - 1 for instrument n.
std::vector<uint32_t> playWatched(const Bytes& module, uint32_t flags);

// Renders `frames` frames in chunks of at most `chunk`; returns the audio.
std::vector<int16_t> render(size_t frames, size_t chunk = 4096);

bool silent(const std::vector<int16_t>& audio, size_t fromFrame = 0);

// A test on an offline session of its own.
class Offline : public ::testing::Test {
  protected:
    void SetUp() override {
        recordedEvents.clear();
        ASSERT_EQ(modInitOffline(44100), 1);
    }
    void TearDown() override { modFree(); }
};
