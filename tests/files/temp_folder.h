// A folder of the test's own under the system's temporary folder, removed with what is in it
// (folders whose permissions a case took away included), and writing small files into it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& kind)
        : path(std::filesystem::temp_directory_path() /
               ("vantrel-" + kind + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        for (auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
