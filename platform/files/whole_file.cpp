/*
 * Reads a plain file into memory through the standard library, in two stages: the path is examined
 * by name, then opened and read in one go. A failed check returns its fault at once. The output
 * vector is resized only after the open succeeds, so earlier faults leave it as it was.
 */
#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

FileFault readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& detail) {
    namespace fs = std::filesystem;
    detail.clear();
    if (path.empty()) return FileFault::missing;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return FileFault::missing;
    if (fs::is_directory(status)) return FileFault::folder;
    if (!fs::is_regular_file(status)) return FileFault::notPlainFile;
    const uintmax_t size = fs::file_size(path, error);
    if (error) {
        detail = error.message();
        return FileFault::unreadable;
    }
    if (size == 0) return FileFault::empty;
    // Tested before the resize, so maxBytes also bounds the memory taken; a file of exactly
    // maxBytes passes.
    if (size > maxBytes) return FileFault::tooLarge;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        detail = std::strerror(errno);
        return FileFault::unreadable;
    }
    bytes.resize(size_t(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A file that shrank after its size was taken gives a short count without a stream error, so
    // both are tested.
    if (failed || got != bytes.size()) return FileFault::unreadable;
    return FileFault::none;
}
