#include "music/playlist.h"

#include <cstdio>
#include <cstring>

#include "music/music.h"
#include "scene/state.h"

namespace {

struct OwnPlaylist {
    bool own;
    bool loop;
    std::vector<PlaylistEntry> entries;
    PlaylistWindow window;
} playlist;

} // namespace

void useOwnPlaylist(std::vector<PlaylistEntry> entries, bool loop) {
    playlist.own = true;
    playlist.loop = loop;
    playlist.entries = std::move(entries);
    playlist.window = {0, 0, playlist.entries.empty() ? 0 : int(playlist.entries[0].title.size())};
    state.music.ownMusic = true;
}

bool ownPlaylist() {
    return playlist.own;
}

int playlistLength() {
    return playlist.own ? int(playlist.entries.size()) : songCount;
}

const char* songTitle(int index) {
    return playlist.own ? playlist.entries[size_t(index)].title.c_str() : songTable[index].title;
}

PlaylistWindow playlistWindow() {
    if (playlist.own) return playlist.window;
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
    if (!playlist.own) {
        music.currentSong = candidate;
        music.currentTitle = songTable[candidate].title;
        playSong(candidate);
        return true;
    }
    for (;;) {
        int count = int(playlist.entries.size());
        if (count == 0) break;
        music.currentSong = candidate;
        std::string why;
        if (playOwnSong(playlist.entries[size_t(candidate)].path, playlist.loop, why)) {
            music.currentTitle = playlist.entries[size_t(candidate)].title.c_str();
            const int fromLength = previous < 0
                                       ? int(playlist.entries[size_t(candidate)].title.size())
                                       : previousLength;
            playlist.window =
                movePlaylistWindow(playlist.window, previous, candidate, count, fromLength);
            return true;
        }
        std::fprintf(stderr, "vantrel: %s: %s; left out\n",
                     playlist.entries[size_t(candidate)].path.c_str(), why.c_str());
        playlist.entries.erase(playlist.entries.begin() + candidate);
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
