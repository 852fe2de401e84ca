// The jukebox's playlist: the ten built-in songs, or the user's own module files in the order
// the command line gave them, and the switches between its entries. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "music/playlist_files.h"
#include "music/playlist_window.h"

// What happens when a song ends by itself: the show ends after the last row, the list wraps, or
// the song plays again.
enum class RepeatMode { none, all, one };

// The order the playlist plays in, before the first song: in the rows' order, or shuffled
// (each row once a pass, a new order each pass, the first from `seed`).
void setPlayOrder(bool shuffle, RepeatMode repeat, uint64_t seed);
// Pass `pass` through a list of `count` rows: the rows in order, or shuffled: every row once, in
// an order from `seed` and the pass, not beginning with `last`, the row that ended the pass
// before (unless the list has one row).
std::vector<int> passRows(int count, bool shuffle, uint64_t seed, uint32_t pass, int last);
// The rows in the order they play in this pass.
const std::vector<int>& playOrder();

// Makes `entries` the playlist in place of the built-in songs; `loop` keeps each playing until a
// key instead of going on to the next at its end. Call before the first song plays.
void useOwnPlaylist(std::vector<PlaylistEntry> entries, bool loop);
bool ownPlaylist();
int playlistLength();
// The shown title of entry `index` (a row of the song table when the built-in songs play).
const char* songTitle(int index);

// Switches to the next (+1) or previous (-1) entry in the play order, wrapping at both ends (a
// shuffled list begins a new pass past its end), and plays it. An own
// module that fails to load is reported on standard error, left out of the playlist, and the one
// after it in the same direction is tried. False when no entry is left to play.
bool stepSong(int direction);
// The playing song ended by itself: what the repeat mode plays next. False when nothing is left
// to play (`ended` true: the list ended as asked; false: no entry loads).
bool advanceSong(bool& ended);
// Plays the first entry that loads, from entry 0 on, leaving out the ones that do not; false
// when none does.
bool playFirstSong();
// Adds `entries` (not empty) to the end of the user's playlist (and of its play order as it
// stands), or makes them the playlist in place of the built-in songs, and plays the first of them
// that loads, as stepSong does. False when no entry is left to play.
bool playAddedSongs(std::vector<PlaylistEntry> entries);

// The window as the song list draws it this frame.
PlaylistWindow playlistWindow();
