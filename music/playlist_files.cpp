#include "music/playlist_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "music/music.h"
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

std::string showable(const std::string& text) {
    std::string shown;
    for (char c : text) {
        uint8_t code = uint8_t(c);
        shown += glyphCell(code) >= 0 ? char(std::tolower(code)) : ' ';
    }
    return trimmed(shown);
}

} // namespace

bool readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::string detail;
    switch (readWholeFile(path, maxModuleBytes, bytes, detail)) {
    case FileFault::none:
        return true;
    case FileFault::missing:
        why = "no such file or folder";
        break;
    case FileFault::folder:
    case FileFault::notPlainFile:
        why = "not a plain file";
        break;
    case FileFault::empty:
        why = "empty";
        break;
    case FileFault::tooLarge:
        why = "larger than 64 MiB, too large for a module";
        break;
    case FileFault::unreadable:
        why = detail.empty() ? "cannot be read whole" : "cannot be read: " + detail;
        break;
    }
    return false;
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
    std::error_code error;
    // An empty file is in no format, as far as a folder's contents go.
    verdict = fs::is_regular_file(path, error) && fs::file_size(path, error) == 0
                  ? ModuleVerdict::notAModule
                  : ModuleVerdict::refused;
    if (!readModuleFile(path.string(), bytes, why)) return false;
    ModuleDescription module;
    verdict = modDescribe(bytes.data(), bytes.size(), modLoadAnyFormat, module, why);
    if (verdict != ModuleVerdict::playable) return false;
    entries.push_back({path.string(), shownTitle(module.title, path.string()), module.format,
                       module.channels, module.lengthMs});
    return true;
}

void addFolder(const fs::path& folder, bool recursive, std::vector<PlaylistEntry>& entries,
               std::vector<std::string>& problems) {
    std::vector<fs::path> files;
    std::error_code error;
    auto options = fs::directory_options::skip_permission_denied;
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, options, error), end; !error && it != end;
             it.increment(error))
            if (std::error_code kind; it->is_regular_file(kind)) files.push_back(it->path());
    } else {
        for (fs::directory_iterator it(folder, options, error), end; !error && it != end;
             it.increment(error))
            if (std::error_code kind; it->is_regular_file(kind)) files.push_back(it->path());
    }
    if (error) {
        problems.push_back(folder.string() + ": cannot be read: " + error.message());
        return;
    }
    std::sort(files.begin(), files.end());
    size_t before = entries.size();
    bool refusedAny = false;
    for (const fs::path& file : files) {
        std::string why;
        ModuleVerdict verdict;
        if (addModule(file, entries, why, verdict) || verdict == ModuleVerdict::notAModule)
            continue;
        problems.push_back(file.string() + ": " + why);
        refusedAny = true;
    }
    if (entries.size() == before && !refusedAny)
        problems.push_back(folder.string() + ": a folder without modules");
}

} // namespace

std::string shownTitle(const std::string& moduleTitle, const std::string& path) {
    std::string title = showable(moduleTitle);
    if (title.empty()) title = showable(fs::path(path).stem().string());
    if (title.size() > size_t(playlistRowLength))
        title = trimmed(title.substr(0, playlistRowLength));
    return title;
}

std::vector<PlaylistEntry> buildPlaylist(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<std::string>& problems) {
    std::vector<PlaylistEntry> entries;
    for (const std::string& path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            addFolder(path, recursive, entries, problems);
            continue;
        }
        std::string why;
        ModuleVerdict verdict;
        if (!addModule(path, entries, why, verdict)) problems.push_back(path + ": " + why);
    }
    return entries;
}

std::vector<PlaylistEntry> builtInPlaylist() {
    std::vector<PlaylistEntry> entries;
    for (const SongEntry& song : songTable) {
        ModuleDescription module;
        std::string why;
        modDescribe(song.module, song.size, 0, module, why);
        entries.push_back({"", song.title, module.format, module.channels, module.lengthMs});
    }
    return entries;
}

std::string playlistLine(int row, const PlaylistEntry& entry) {
    return std::to_string(row) + "\t" + entry.title + "\t" + entry.format + "\t" +
           std::to_string(entry.channels) + "\t" + mmss(entry.lengthMs);
}
