// Runs vantrel-render into a fresh folder and reads back the pictures it writes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/gfx/image.h"

struct Shot {
    std::vector<uint8_t> rgba; // top-down, 4 bytes a pixel
    uint32_t width = 0, height = 0;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + size_t(x)) * 4]; }
};

// Runs the renderer (path in VANTREL_RENDER) with `arguments` into a folder named after `name`
// and this process in the temporary folder and returns that folder, or "" when the run failed.
inline std::string renderShots(const std::string& name, const std::string& arguments) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("vantrel-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string command = std::string(VANTREL_RENDER) + " --out " + dir.string() + " " +
                                arguments + " > " + (dir.string() + ".log") + " 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return dir.string();
}

// Removes a run's folder and log (kept when a test failed, to look at).
inline void removeShots(const std::string& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::remove(dir + ".log");
}

inline bool loadShot(const std::string& path, Shot& shot) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    return !bytes.empty() &&
           pngDecodeRgba(bytes.data(), bytes.size(), shot.rgba, shot.width, shot.height, error);
}
