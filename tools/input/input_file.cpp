#include "tools/input/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

bool readInputFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::file_status status = fs::status(path, code);
    if (path.empty() || status.type() == fs::file_type::not_found) {
        error = "\"" + path + "\": no such file";
        return false;
    }
    if (status.type() == fs::file_type::directory) {
        error = path + ": is a folder";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot read (" + std::strerror(errno) + ")";
        return false;
    }
    bytes.clear();
    uint8_t block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        if (bytes.size() + n > maxBytes) {
            std::fclose(file);
            error = path + ": too large (over " + std::to_string(maxBytes >> 20) + " MB)";
            return false;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read (a read error)";
        return false;
    }
    if (bytes.empty()) {
        error = path + ": is empty";
        return false;
    }
    return true;
}
