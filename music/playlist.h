// The jukebox's playlist: the ten built-in songs, or the user's own module files in the order
// the command line gave them, and the switches between its entries. Main thread only.
#pragma once

#include <vector>

#include "music/playlist_files.h"
#include "music/playlist_window.h"

// Makes `entries` the playlist in place of the built-in songs; `loop` keeps each playing until a
// key instead of going on to the next at its end. Call before the first song plays.
void useOwnPlaylist(std::vector<PlaylistEntry> entries, bool loop);
bool ownPlaylist();
int playlistLength();
// The shown title of entry `index` (a row of the song table when the built-in songs play).
const char* songTitle(int index);

// Switches to the next (+1) or previous (-1) entry, wrapping at both ends, and plays it. An own
// module that fails to load is reported on standard error, left out of the playlist, and the one
// after it in the same direction is tried. False when no entry is left to play.
bool stepSong(int direction);
// Plays the first entry that loads, from entry 0 on, leaving out the ones that do not; false
// when none does.
bool playFirstSong();

// The window as the song list draws it this frame.
PlaylistWindow playlistWindow();
