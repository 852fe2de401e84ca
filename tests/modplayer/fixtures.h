// The small modules the tests play, with the events their pattern data must raise.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/modplayer/module_builder.h"

// One expected instrument event: where it falls and what it reports.
struct ExpectedEvent {
    int tick; // ticks from the start of the pass (882 frames each at 125 BPM, 44,100 Hz)
    uint32_t instrument;
    uint32_t note; // 0..119, C-0 = 0
};

constexpr int framesPerTick = 882; // 44,100 Hz x 2.5 / 125 BPM

// An Extended Module of 4 channels and 33 instruments, one pattern of 16 rows at speed 6 with a
// pattern delay on row 10 (so one pass is 17 rows of ticks), covering: notes with and without an
// instrument number, a note-off, instrument 33, note delays inside and beyond the row, tone
// portamento in the effect and the volume column, an instrument number alone, the lowest and
// highest notes, and instrument 7 (the tests remove its sync).
Bytes fixtureXm();
std::vector<ExpectedEvent> fixtureXmEvents();
constexpr int fixtureXmPassTicks = 17 * 6;

// A four-channel "M.K." module, 8 rows then a pattern break back to the start: ProTracker
// periods C-1, C-2, C-3, B-3, a note without a sample number, sample 31, tone portamento, a note
// delay.
Bytes fixtureMod();
std::vector<ExpectedEvent> fixtureModEvents();
constexpr int fixtureModPassTicks = 8 * 6;
