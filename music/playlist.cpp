#include "music/playlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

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
    const int from = state.playlist.fromRow;
    return {0, from, int(std::strlen(songTable[from].title))};
}

std::vector<int> passRows(int count, bool shuffle, uint64_t seed, uint32_t pass, int last) {
    std::vector<int> rows(size_t(std::max(count, 0)));
    std::iota(rows.begin(), rows.end(), 0);
    if (!shuffle) return rows;
    std::mt19937_64 random(seed + pass);
    std::shuffle(rows.begin(), rows.end(), random);
    // A song never plays twice in a row across the passes' seam.
    if (count > 1 && rows[0] == last) std::swap(rows[0], rows[size_t(1 + random() % (count - 1))]);
    return rows;
}

namespace {

// The rows of pass `pass` (after one that ended with row `last`, -1 none).
std::vector<int> passOrder(uint32_t pass, int last) {
    const DemoState::Playlist& p = state.playlist;
    return passRows(playlistLength(), p.shuffle, p.shuffleSeed, pass, last);
}

// The order as it stands, made for the first pass when none was made (or the list changed size).
std::vector<int>& currentOrder() {
    DemoState::Playlist& p = state.playlist;
    if (p.order.size() != size_t(playlistLength())) {
        p.order = passOrder(p.pass, -1);
        p.orderAt = std::clamp(p.orderAt, 0, std::max(0, int(p.order.size()) - 1));
    }
    return p.order;
}

// Entry `row` is gone from the own playlist: out of the order, the rows after it one lower.
void dropFromOrder(int row) {
    std::vector<int>& order = state.playlist.order;
    std::erase(order, row);
    for (int& r : order)
        if (r > row) --r;
}

// Plays the entry at place `at` of the order or, when it fails, the next ones in `direction`
// (+1 after a failure at the start), leaving out each that fails. `previous` is the entry that
// played before, -1 none.
bool playFrom(int at, int direction, int previous) {
    DemoState::Music& music = state.music;
    DemoState::Playlist& playlist = state.playlist;
    std::vector<int>& order = currentOrder();
    playlist.orderAt = at;
    const int previousLength = previous < 0 ? 0 : int(std::strlen(songTitle(previous)));
    if (!playlist.own) {
        const int candidate = order[size_t(at)];
        playlist.fromRow = previous < 0 ? candidate : previous;
        music.currentSong = candidate;
        music.currentTitle = songTable[candidate].title;
        playSong(candidate);
        return true;
    }
    for (;;) {
        int count = int(playlist.entries.size());
        if (count == 0) break;
        const int candidate = order[size_t(at)];
        music.currentSong = candidate;
        std::string why;
        const PlaylistEntry& entry = playlist.entries[size_t(candidate)];
        if (playOwnSong(entry, playlist.loop, why)) {
            music.currentTitle = playlist.entries[size_t(candidate)].title.c_str();
            const int fromLength = previous < 0
                                       ? int(playlist.entries[size_t(candidate)].title.size())
                                       : previousLength;
            playlist.window =
                movePlaylistWindow(playlist.window, previous, candidate, count, fromLength);
            playlist.orderAt = at;
            return true;
        }
        std::fprintf(stderr, "vantrel: %s: %s; left out\n",
                     printableName(playlist.entries[size_t(candidate)].path).c_str(), why.c_str());
        playlist.entries.erase(playlist.entries.begin() + candidate);
        dropFromOrder(candidate);
        if (candidate < previous)
            --previous;
        else if (candidate == previous)
            previous = -1;
        --count;
        if (count == 0) break;
        at = direction < 0 ? (at - 1 + count) % count : at % count;
    }
    music.currentSong = 0;
    music.currentTitle = "";
    return false;
}

} // namespace

void setPlayOrder(bool shuffle, RepeatMode repeat, uint64_t seed) {
    DemoState::Playlist& p = state.playlist;
    p.shuffle = shuffle;
    p.repeat = int(repeat);
    p.shuffleSeed = seed;
    p.pass = 0;
    p.order.clear();
    p.orderAt = 0;
}

const std::vector<int>& playOrder() {
    return currentOrder();
}

bool stepSong(int direction) {
    DemoState::Playlist& p = state.playlist;
    const int count = playlistLength();
    if (count == 0) return false;
    const int previous = state.music.currentSong;
    std::vector<int>& order = currentOrder();
    int at = p.orderAt + (direction < 0 ? -1 : 1);
    if (at == count && p.shuffle) {
        order = passOrder(++p.pass, previous);
        at = 0;
    }
    return playFrom((at + count) % count, direction, previous);
}

bool advanceSong(bool& ended) {
    DemoState::Playlist& p = state.playlist;
    ended = false;
    const RepeatMode repeat = RepeatMode(p.repeat);
    if (repeat == RepeatMode::one)
        return playFrom(currentOrder().empty() ? 0 : p.orderAt, +1, state.music.currentSong);
    if (repeat == RepeatMode::none && p.orderAt + 1 >= playlistLength()) {
        ended = true;
        return false;
    }
    return stepSong(+1);
}

bool playFirstSong() {
    if (playlistLength() == 0) return false;
    currentOrder();
    return playFrom(0, +1, -1);
}

bool playAddedSongs(std::vector<PlaylistEntry> entries) {
    DemoState::Playlist& p = state.playlist;
    int previous = state.music.currentSong, first = int(p.entries.size());
    if (!p.own) {
        useOwnPlaylist(std::move(entries), p.loop);
        p.order.clear(); // made afresh for the new rows
        previous = -1;
        first = 0;
    } else {
        // The added rows come last in the order as it stands, so that the rest of it stays.
        std::vector<int>& order = currentOrder();
        for (PlaylistEntry& entry : entries) {
            order.push_back(int(p.entries.size()));
            p.entries.push_back(std::move(entry));
        }
    }
    const std::vector<int>& order = currentOrder();
    const auto at = std::find(order.begin(), order.end(), first);
    return playFrom(int(at - order.begin()), +1, previous);
}
