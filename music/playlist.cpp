#include "music/playlist.h"

#include <cstdio>
#include <cstring>

#include "music/music.h"
#include "platform/files/whole_file.h"
#include "scene/state.h"

void useOwnPlaylist(std::vector<PlaylistEntry> entries, bool loop) {
    state.playlist.own = true;
    state.playlist.loop = loop;
    state.playlist.entries = std::move(entries);
    state.playlist.window = {
        0, 0, state.playlist.entries.empty() ? 0 : int(state.playlist.entries[0].title.size())};
    state.music.ownMusic = true;
}

bool ownPlaylist() {
    return state.playlist.own;
}

int playlistLength() {
    return state.playlist.own ? int(state.playlist.entries.size()) : songCount;
}

const char* songTitle(int index) {
    return state.playlist.own ? state.playlist.entries[size_t(index)].title.c_str()
                              : songTable[index].title;
}

PlaylistWindow playlistWindow() {
    if (state.playlist.own) return state.playlist.window;
    const int from =
        (state.music.currentSong - state.music.switchDirection + songCount) % songCount;
    return {0, from, int(std::strlen(songTable[from].title))};
}

namespace {

// Plays entry `candidate` or, when it fails, the next ones in `direction` (+1 after a failure
// at the start), leaving out each that fails. `previous` is the entry that played before, -1
// none.
bool playFrom(int candidate, int direction, int previous) {
    DemoState::Music& music = state.music;
    const int previousLength = previous < 0 ? 0 : int(std::strlen(songTitle(previous)));
    if (!state.playlist.own) {
        music.currentSong = candidate;
        music.currentTitle = songTable[candidate].title;
        playSong(candidate);
        return true;
    }
    for (;;) {
        int count = int(state.playlist.entries.size());
        if (count == 0) break;
        music.currentSong = candidate;
        std::string why;
        if (playOwnSong(state.playlist.entries[size_t(candidate)].path, state.playlist.loop, why)) {
            music.currentTitle = state.playlist.entries[size_t(candidate)].title.c_str();
            const int fromLength = previous < 0
                                       ? int(state.playlist.entries[size_t(candidate)].title.size())
                                       : previousLength;
            state.playlist.window =
                movePlaylistWindow(state.playlist.window, previous, candidate, count, fromLength);
            return true;
        }
        std::fprintf(stderr, "vantrel: %s: %s; left out\n",
                     printableName(state.playlist.entries[size_t(candidate)].path).c_str(),
                     why.c_str());
        state.playlist.entries.erase(state.playlist.entries.begin() + candidate);
        if (candidate < previous)
            --previous;
        else if (candidate == previous)
            previous = -1;
        --count;
        if (count == 0) break;
        candidate = direction < 0 ? (candidate - 1 + count) % count : candidate % count;
    }
    music.currentSong = 0;
    music.currentTitle = "";
    return false;
}

} // namespace

bool stepSong(int direction) {
    const int count = playlistLength();
    if (count == 0) return false;
    const int previous = state.music.currentSong;
    return playFrom((previous + (direction < 0 ? count - 1 : 1)) % count, direction, previous);
}

bool playFirstSong() {
    return playFrom(0, +1, -1);
}
