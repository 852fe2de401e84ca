// Music: the song table, song switching, instrument events and the song list overlay.
#pragma once

#include <cstdint>

struct SongEntry {
    const char* title;     // NUL-terminated, lower case
    const uint8_t* module; // the complete module file
    uint32_t size;         // bytes
};

constexpr int songCount = 10;
extern const SongEntry songTable[songCount];

// Replaces the playing module with row `index` and registers the instrument syncs.
void playSong(int index);
// The module player's sync callback; runs on the mixing thread.
void onInstrumentSync(uint32_t handle, uint32_t data, uint32_t user);
// Stage B, slot B5: the playlist with its highlight bar.
void drawSongList();
