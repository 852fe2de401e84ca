#include "music/playlist_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "music/m3u_playlist.h"
#include "music/module_file.h"
#include "music/music.h"
#include "platform/files/utf8_path.h"
#include "platform/files/whole_file.h"
#include "platform/modplayer/modplayer.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Base letters of the accented ones, in their case, by code point from U+00C0 (Latin-1's upper
// half, then Latin Extended-A) and by byte from 0x80 in code page 437, the DOS trackers' own; '?'
// where there is none.
const char latinBase[] = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUYTs"      // U+00C0
                         "aaaaaaaceeeeiiiidnooooo?ouuuuyty"      // U+00E0
                         "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"      // U+0100
                         "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"      // U+0120
                         "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"      // U+0140
                         "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";     // U+0160
const char dosBase[] = "CueaaaaceeeiiiAAEaAooouuyOU?????aiounN"; // 0x80 to 0xA5
constexpr char mark = '?';

// The character shown for a code point of UTF-8 text, or for a byte of text in the 8-bit code
// pages modules use (437's letters below 0xA6, Latin-1's from 0xC0), in its case.
char baseLetter(uint32_t code, bool utf8) {
    if (code < 0x80) return glyphCell(uint8_t(code)) >= 0 ? char(code) : ' ';
    if (!utf8 && code < 0xA6) return dosBase[code - 0x80];
    if (code >= 0xC0 && code < 0xC0 + sizeof latinBase - 1) return latinBase[code - 0xC0];
    return mark;
}

// Code points of `text` when it is UTF-8 throughout; empty otherwise (or for empty text).
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        if (length == 0 || i + size_t(length) > text.size()) return {};
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            if (next >> 6 != 2) return {};
            code = code << 6 | (next & 0x3F);
        }
        codes.push_back(code);
        i += size_t(length);
    }
    return codes;
}

} // namespace

std::string fontText(const std::string& text) {
    std::vector<uint32_t> codes = decodeUtf8(text);
    const bool utf8 = !codes.empty();
    if (!utf8)
        for (char c : text)
            codes.push_back(uint8_t(c));
    std::string shown;
    for (uint32_t code : codes)
        shown += baseLetter(code, utf8);
    return trimmed(shown);
}

namespace {

std::string mmss(uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", ms / 60000, ms / 1000 % 60);
    return text;
}

// Adds the module at `path` to `entries`; false with `why` when it is left out. `verdict` tells
// a file that is no module at all from one that is refused.
bool addModule(const fs::path& path, std::vector<PlaylistEntry>& entries, std::string& why,
               ModuleVerdict& verdict) {
    std::vector<uint8_t> bytes;
    verdict = ModuleVerdict::refused;
    if (const FileFault fault = readModuleFile(utf8FromPath(path), bytes, why);
        fault != FileFault::none) {
        // An empty file is in no format, as far as a folder's contents go.
        if (fault == FileFault::refused || fault == FileFault::empty)
            verdict = ModuleVerdict::notAModule;
        return false;
    }
    ModuleDescription module;
    verdict = modDescribe(bytes.data(), bytes.size(), modLoadAnyFormat, module, why);
    if (verdict != ModuleVerdict::playable) return false;
    const std::string listed = listedTitle(module.title, utf8FromPath(path));
    entries.push_back({utf8FromPath(path), shownTitle(listed), module.format, module.channels,
                       module.lengthMs, listed});
    // Each further subsong is a row of its own, numbered after the title.
    for (uint32_t subsong = 1; subsong < module.subsongMs.size(); ++subsong) {
        const std::string number = " (" + std::to_string(subsong) + ")";
        std::string title = listed.substr(0, playlistRowLength - number.size());
        while (!title.empty() && title.back() == ' ')
            title.pop_back();
        title += number;
        entries.push_back({utf8FromPath(path), shownTitle(title), module.format, module.channels,
                           module.subsongMs[subsong], title, subsong});
    }
    return true;
}

// The files of `folder` (with `recursive` those below it too) in natural order, leaving out
// names that begin with a dot; a line in `problems` for each folder that may not be read.
// `inSubfolders` counts the files of folders below that were not walked.
void listFolder(const fs::path& folder, bool recursive, std::vector<fs::path>& files,
                std::vector<std::string>& problems, size_t& inSubfolders) {
    std::vector<fs::path> here, below;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (utf8FromPath(it->path().filename()).front() == '.') continue;
        std::error_code kind;
        if (it->is_directory(kind))
            below.push_back(it->path());
        else if (it->is_regular_file(kind))
            here.push_back(it->path());
    }
    if (error) {
        problems.push_back(utf8FromPath(folder) + ": " +
                           (error == std::errc::permission_denied
                                ? std::string("permission denied")
                                : "cannot be read: " + error.message()));
        return;
    }
    auto natural = [](const fs::path& a, const fs::path& b) {
        return naturallyBefore(utf8FromPath(a.filename()), utf8FromPath(b.filename()));
    };
    std::sort(here.begin(), here.end(), natural);
    std::sort(below.begin(), below.end(), natural);
    files.insert(files.end(), here.begin(), here.end());
    for (const fs::path& sub : below) {
        if (recursive) {
            listFolder(sub, true, files, problems, inSubfolders);
        } else {
            std::vector<fs::path> subFiles;
            std::vector<std::string> ignored;
            size_t deeper = 0;
            listFolder(sub, true, subFiles, ignored, deeper);
            inSubfolders += subFiles.size();
        }
    }
}

void addFolder(const fs::path& folder, bool recursive, std::vector<PlaylistEntry>& entries,
               std::vector<std::string>& problems) {
    std::vector<fs::path> files;
    size_t problemsBefore = problems.size(), inSubfolders = 0;
    listFolder(folder, recursive, files, problems, inSubfolders);
    if (problems.size() > problemsBefore && files.empty()) return;
    size_t before = entries.size();
    bool refusedAny = false;
    for (const fs::path& file : files) {
        std::string why;
        ModuleVerdict verdict;
        if (addModule(file, entries, why, verdict) || verdict == ModuleVerdict::notAModule)
            continue;
        problems.push_back(utf8FromPath(file) + ": " + why);
        refusedAny = true;
    }
    if (entries.size() == before && !refusedAny) {
        problems.push_back(utf8FromPath(folder) +
                           (inSubfolders > 0 ? ": a folder whose files are all in folders inside "
                                               "it (--recursive takes those)"
                                             : ": a folder without modules"));
    }
}

} // namespace

bool naturallyBefore(const std::string& a, const std::string& b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0) return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        char ca = char(std::tolower(static_cast<unsigned char>(a[i])));
        char cb = char(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b; // names that differ only in case or leading zeros: a fixed order all the same
}

std::string listedTitle(const std::string& moduleTitle, const std::string& path) {
    std::string title = fontText(moduleTitle);
    if (title.empty()) title = fontText(utf8FromPath(pathFromUtf8(path).stem()));
    if (title.size() > size_t(playlistRowLength))
        title = trimmed(title.substr(0, playlistRowLength));
    return title;
}

std::string shownTitle(const std::string& listed) {
    std::string title = listed;
    for (char& c : title)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return title;
}

namespace {

// Playlists may name playlists, but not without end (one that names itself).
constexpr int deepestPlaylist = 8;

void addArgument(const std::string& path, bool recursive, int depth,
                 std::vector<PlaylistEntry>& entries, std::vector<std::string>& problems) {
    std::error_code error;
    if (fs::is_directory(pathFromUtf8(path), error)) {
        addFolder(pathFromUtf8(path), recursive, entries, problems);
        return;
    }
    std::string why;
    if (isM3uPlaylist(path)) {
        std::vector<std::string> listed;
        if (depth == deepestPlaylist) {
            problems.push_back(path + ": playlists nested too deep");
        } else if (!readM3uPlaylist(path, listed, why)) {
            problems.push_back(path + ": " + why);
        } else {
            const size_t before = entries.size();
            for (const std::string& entry : listed)
                addArgument(entry, recursive, depth + 1, entries, problems);
            if (entries.size() == before) problems.push_back(path + ": a playlist without modules");
        }
        return;
    }
    ModuleVerdict verdict;
    if (!addModule(pathFromUtf8(path), entries, why, verdict))
        problems.push_back(path + ": " + why);
}

} // namespace

std::vector<PlaylistEntry> buildPlaylist(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<std::string>& problems) {
    std::vector<PlaylistEntry> entries;
    const size_t problemsBefore = problems.size();
    for (const std::string& path : paths)
        addArgument(path, recursive, 0, entries, problems);
    for (size_t i = problemsBefore; i < problems.size(); ++i)
        problems[i] = printableName(problems[i]);
    return entries;
}

std::vector<PlaylistEntry> builtInPlaylist() {
    std::vector<PlaylistEntry> entries;
    for (const SongEntry& song : songTable) {
        ModuleDescription module;
        std::string why;
        modDescribe(song.module, song.size, 0, module, why);
        entries.push_back(
            {"", song.title, module.format, module.channels, module.lengthMs, song.title});
    }
    return entries;
}

std::string playlistLine(int row, const PlaylistEntry& entry) {
    return std::to_string(row) + "\t" + entry.listedTitle + "\t" + entry.format + "\t" +
           std::to_string(entry.channels) + "\t" + mmss(entry.lengthMs);
}
