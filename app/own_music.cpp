// The user's own modules from the command line.
#include <cstdio>

#include "app/app.h"
#include "music/playlist.h"
#include "scene/state.h"

// Returns -1 when the show is to go on, otherwise the program's exit code. The order and the flags
// are stored before the first return, so they hold for the built-in songs too.
int takeOwnMusic(const char* program, const std::vector<std::string>& paths, bool recursive,
                 bool loop, bool level, bool list, const PlayOrderOptions& order) {
    setPlayOrder(order.shuffle, RepeatMode(order.repeat), order.seed);
    // Kept for files dropped onto the show later.
    state.music.levelling = level;
    state.playlist.recursive = recursive;
    state.playlist.loop = loop;
    if (paths.empty() && !list) return -1;
    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries =
        paths.empty() ? builtInPlaylist() : buildPlaylist(paths, recursive, problems);
    // A file that cannot be used is reported and skipped; only an empty result ends the program.
    for (const std::string& problem : problems)
        std::fprintf(stderr, "%s: %s; left out\n", program, problem.c_str());
    if (entries.empty()) {
        std::fprintf(stderr, "%s: none of the files and folders given holds a playable module\n",
                     program);
        return 2;
    }
    if (list) {
        // Takes the same shuffle and seed that setPlayOrder was given, and hands each line the
        // row's own index.
        for (int row : passRows(int(entries.size()), order.shuffle, order.seed, 0, -1))
            std::printf("%s\n", playlistLine(row, entries[size_t(row)]).c_str());
        // A flush that fails, as on a full disk, becomes exit code 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    useOwnPlaylist(std::move(entries), loop);
    return -1;
}

// Searches as deep as takeOwnMusic was told to. The result may be empty, and the playlist is left
// to the caller.
std::vector<PlaylistEntry> takeDroppedMusic(const std::vector<std::string>& paths) {
    std::vector<std::string> problems;
    std::vector<PlaylistEntry> entries = buildPlaylist(paths, state.playlist.recursive, problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "vantrel: %s; left out\n", problem.c_str());
    if (entries.empty() && !paths.empty())
        std::fprintf(stderr, "vantrel: none of the files and folders dropped holds a playable "
                             "module\n");
    return entries;
}
