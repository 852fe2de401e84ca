/*
 * Turns a playlist file into module paths: the name's ending tells whether a file is a playlist,
 * then its text is read whole and split into lines, one path each, with relative ones resolved
 * against the playlist's folder.
 */
#include "music/m3u_playlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "music/module_file.h"
#include "music/playlist_files.h"
#include "platform/files/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// Far more than a list of modules holds.
constexpr uint64_t maxPlaylistBytes = 4 << 20;

// Compares from the back, lowering only text's characters, so `end` must be given in lower case:
// "A.M3U" matches ".m3u".
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(),
                      [](char a, char b) { return a == std::tolower(uint8_t(b)); });
}

} // namespace

bool isM3uPlaylist(const std::string& path) {
    return endsWith(path, ".m3u") || endsWith(path, ".m3u8");
}

// Appends to `paths` without clearing it; `why` is set only when false is returned.
bool readM3uPlaylist(const std::string& path, std::vector<std::string>& paths, std::string& why) {
    std::vector<uint8_t> bytes;
    std::string detail;
    const FileFault fault = readWholeFile(path, maxPlaylistBytes, bytes, detail);
    // An empty file is a valid playlist that adds nothing.
    if (fault == FileFault::empty) return true;
    if (fault != FileFault::none) {
        why = fault == FileFault::tooLarge ? "larger than 4 MiB, too large for a playlist"
                                           : fileFaultWhy(fault, detail);
        return false;
    }
    const fs::path folder = pathFromUtf8(path).parent_path();
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    bool first = true;
    for (std::string line; std::getline(lines, line); first = false) {
        // Left in place, the mark would hide a leading '#' from the comment test below.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3); // UTF-8's mark
        // getline splits at '\n' only, so CRLF files leave a '\r' here.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const fs::path entry = pathFromUtf8(line.substr(start));
        paths.push_back(
            utf8FromPath(entry.is_absolute() || folder.empty() ? entry : folder / entry));
    }
    return true;
}
