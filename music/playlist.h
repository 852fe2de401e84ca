// The jukebox's playlist: the ten built-in songs, or the user's own module files in the order
// the command line gave them. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlaylistEntry {
    std::string path;   // the module file; empty for a built-in song
    std::string title;  // as shown: characters of the fonts, lower case, at most a row's length
    std::string format; // "XM", "MOD", "S3M", "IT", else the decoder's name for the format
    int channels;
    uint32_t lengthMs; // one pass through the module
};

constexpr int playlistRowLength = 24;         // characters a row of the song list holds
constexpr int playlistWindowRows = 10;        // rows the song list shows at most
constexpr uint64_t maxModuleBytes = 64 << 20; // larger files are refused

// The title to show for a module: its own title when it has one with a showable character, else
// the file name without its extension. Lower case; characters without a glyph become spaces;
// spaces at both ends removed; cut to playlistRowLength characters.
std::string shownTitle(const std::string& moduleTitle, const std::string& path);

// Reads and describes every module the arguments name, in order: a file as it is, a folder as its
// module files sorted by name (with `recursive` those of the folders below it too, sorted by
// their path). Each left-out entry adds one line to `problems` ("PATH: why"). Files in a folder
// that are in no module format at all are passed over without a word.
std::vector<PlaylistEntry> buildPlaylist(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<std::string>& problems);

// Reads a module file whole; false with `why` set when it is missing, no plain file, empty,
// larger than maxModuleBytes or unreadable.
bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);

// One line of --list: row, title, format, channels and length (m:ss), separated by tabs.
std::string playlistLine(int row, const PlaylistEntry& entry);

// The built-in ten, described as a user's playlist would be (for --list).
std::vector<PlaylistEntry> builtInPlaylist();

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

// The song list's ten-row window over a longer playlist.
struct PlaylistWindow {
    int top;        // the entry in the window's first row
    int fromRow;    // the window row the highlight bar slides from
    int fromLength; // the title length of the entry it slides from
};
// The window after a switch from entry `previous` to entry `current` of `count`: it scrolls as
// little as keeps `current` in view (jumping to the other end after a wrap), and the bar slides
// from the row where `previous` stood in the window before (from the row of `current` when
// previous is -1, none); `previousLength` is the length of the title it slides from.
PlaylistWindow movePlaylistWindow(const PlaylistWindow& before, int previous, int current,
                                  int count, int previousLength);
// The window as the song list draws it this frame.
PlaylistWindow playlistWindow();
