#include "music/music.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

uint8_t accentsOf(int song, uint32_t instrument, uint32_t note) {
    return accentsOfHit(song, instrument, note);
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
    // The user's own modules: the instruments found for the stretch that plays
    // (accent_finder.cpp).
    const DemoState::Music& music = state.music;
    const uint32_t position = modEventPosition();
    const uint8_t accents = music.ownMusic
                                ? uint8_t((user == music.foundAccentA[position] ? accentA : 0) |
                                          (user == music.foundAccentB[position] ? accentB : 0))
                                : accentsOf(music.currentSong, user, note);
    queueHit(t, note, accents);
}
