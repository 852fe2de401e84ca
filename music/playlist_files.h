// The files of a user's playlist: module files and folders of them read and described in the
// order the command line gave them, the titles they show and the --list lines. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/state.h" // PlaylistEntry

constexpr int playlistRowLength = 24; // characters a row of the song list holds

// `text` (UTF-8, else an 8-bit code page of modules) in the fonts' characters with the case kept:
// accented Latin letters as their base letters, other characters beyond ASCII one '?' each,
// ASCII without a glyph a space; spaces at both ends removed.
std::string fontText(const std::string& text);

// The title --list prints for a module: its own title when it has one with a showable
// character, else the file name without its extension. In the fonts' characters with the case
// kept (accented Latin letters as their base letters, other characters beyond ASCII one '?'
// each, ASCII without a glyph a space); spaces at both ends removed; cut to playlistRowLength
// characters.
std::string listedTitle(const std::string& moduleTitle, const std::string& path);
// The same title as the song list and the display show it: in the fonts' lower case.
std::string shownTitle(const std::string& listed);

// Reads and describes every module the arguments name, in order: a file as it is, a folder as its
// module files in natural order (with `recursive` then those of each folder below it, the
// folders in the same order), a playlist file (.m3u, .m3u8) as the files and folders it names.
// Names beginning with a dot are left out of folders. Each left-out entry adds one line to
// `problems` ("PATH: why"), a folder that may not be read too. Files in a folder that are in no
// module format at all are passed over without a word.
std::vector<PlaylistEntry> buildPlaylist(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<std::string>& problems);

// Whether name `a` comes before `b` in natural order: runs of digits by their value ("track2"
// before "track10"), letters with case folded.
bool naturallyBefore(const std::string& a, const std::string& b);

// One line of --list: row, title, format, channels and length (m:ss), separated by tabs.
std::string playlistLine(int row, const PlaylistEntry& entry);

// The built-in ten, described as a user's playlist would be (for --list).
std::vector<PlaylistEntry> builtInPlaylist();
