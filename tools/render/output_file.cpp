#include "tools/render/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

bool checkOutputFile(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    if (fs::is_directory(path, code)) {
        error = path + ": is a folder";
        return false;
    }
    bool existed = fs::exists(path, code);
    std::FILE* file = std::fopen(path.c_str(), "ab"); // appending leaves an existing file as it is
    if (!file) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    std::fclose(file);
    if (!existed) fs::remove(path, code);
    return true;
}

bool prepareOutputFolder(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::create_directories(path, code);
    if (code) {
        error = path + ": cannot create the folder (" + code.message() + ")";
        return false;
    }
    if (!fs::is_directory(path, code)) {
        error = path + ": is not a folder";
        return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
        error = path + ": cannot write in the folder (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}
