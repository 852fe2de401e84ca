/*
 * Works out which rows of a long playlist are in view after a switch and where the bar starts.
 */
#include "music/playlist_window.h"

#include <algorithm>

PlaylistWindow movePlaylistWindow(const PlaylistWindow& before, int previous, int current,
                                  int count, int previousLength) {
    const int rows = std::min(count, playlistWindowRows);
    const int oldTop = std::clamp(before.top, 0, count - rows);
    int top = oldTop;
    if (current < top) top = current;
    if (current >= top + rows) top = current - rows + 1;
    // Counted from the old top: going from 9 to 10 of 12 moves top from 0 to 1, yet fromRow is 9.
    const int fromRow = previous < 0 ? current - top : std::clamp(previous - oldTop, 0, rows - 1);
    return {top, fromRow, previousLength};
}
