/*
 * Creates the folder with its missing parents, then checks that it is a folder and is writable,
 * stopping with a message at the first failure.
 */
#include "tools/render/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

bool prepareOutputFolder(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::create_directories(path, code);
    // create_directories also returns false for a folder already there, so only the code tells.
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
