#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

namespace {
constexpr uint32_t anyLow = 0, anyHigh = 119;
} // namespace

// clang-format off
const AccentRow accentRules[songCount] = {
    {2, {{1, anyLow, anyHigh, accentA}, {15, anyLow, anyHigh, accentB}}},
    {2, {{4, anyLow, anyHigh, accentA}, {1, anyLow, anyHigh, accentB}}},
    {2, {{5, 60, anyHigh, accentA}, {5, anyLow, 59, accentB}}},
    {2, {{2, anyLow, anyHigh, accentA}, {4, anyLow, anyHigh, accentA | accentB}}},
    {3, {{2, anyLow, anyHigh, accentA}, {6, anyLow, anyHigh, accentA}, {4, anyLow, anyHigh, accentB}}},
    {2, {{4, anyLow, anyHigh, accentA}, {5, anyLow, anyHigh, accentB}}},
    {2, {{14, anyLow, anyHigh, accentA}, {3, anyLow, anyHigh, accentB}}},
    {2, {{14, anyLow, anyHigh, accentA}, {1, anyLow, anyHigh, accentB}}},
    {3, {{10, anyLow, anyHigh, accentA}, {13, anyLow, anyHigh, accentA}, {12, anyLow, anyHigh, accentB}}},
    {2, {{3, anyLow, anyHigh, accentA}, {2, anyLow, anyHigh, accentB}}},
};
// clang-format on

uint8_t accentsOf(int song, uint32_t instrument, uint32_t note) {
    const AccentRow& row = accentRules[song];
    uint8_t accents = 0;
    for (int i = 0; i < row.count; ++i) {
        const AccentRule& rule = row.rules[i];
        if (rule.instrument == instrument && note >= rule.lowestNote && note <= rule.highestNote)
            accents |= rule.accents;
    }
    return accents;
}

// Mixing thread. Reads sceneTime, currentSong and the found accents (relaxed atomics) and queues
// the hit: constant work, no lock, nothing that could hold up the mixer. Its time is the frame's
// scene time plus the time until the tick is heard: the frame that first shows the hit is
// presented about a frame after its own scene time, when the note sounds.
void onInstrumentSync(uint32_t, uint32_t data, uint32_t user) {
    const float t = state.clock.sceneTime + modEventDelay();
    const uint32_t note = data & 0xFFFF;
    // The player reports notes 0..119; anything else would index past the table.
    if (note >= 120) return;
    // The user's own modules: the instruments found for them (accent_finder.cpp).
    const DemoState::Music& music = state.music;
    const uint8_t accents = music.ownMusic ? uint8_t((user == music.foundAccentA ? accentA : 0) |
                                                     (user == music.foundAccentB ? accentB : 0))
                                           : accentsOf(music.currentSong, user, note);
    queueHit(t, note, accents);
}
