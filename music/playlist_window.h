// The song list's ten-row window over a longer playlist. Main thread only.
#pragma once

#include "scene/state.h" // PlaylistWindow

constexpr int playlistWindowRows = 10; // rows the song list shows at most

// The window after a switch from entry `previous` to entry `current` of `count`: it scrolls as
// little as keeps `current` in view (jumping to the other end after a wrap), and the bar slides
// from the row where `previous` stood in the window before (from the row of `current` when
// previous is -1, none); `previousLength` is the length of the title it slides from.
PlaylistWindow movePlaylistWindow(const PlaylistWindow& before, int previous, int current,
                                  int count, int previousLength);
