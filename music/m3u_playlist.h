// Playlist files (.m3u, .m3u8) given as arguments: one path a line, relative ones against the
// playlist's own folder; lines starting with # (comments and the extended format's tags) and
// blank lines are passed over. Main thread only.
#pragma once

#include <string>
#include <vector>

// True for a name ending in .m3u or .m3u8, in any case.
bool isM3uPlaylist(const std::string& path);
// The paths the playlist at `path` names, in order (none for an empty file); false with `why`
// when it cannot be read.
bool readM3uPlaylist(const std::string& path, std::vector<std::string>& paths, std::string& why);
