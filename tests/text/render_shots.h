// Runs vantrel-render into a fresh folder and reads back one of the pictures it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/png/png.h"
#include "tests/support/run_tool.h"

// A picture of one run. The run's folder goes when the test ends, unless it failed (it is kept
// to look at).
struct RenderedShot {
    std::vector<uint8_t> rgba; // top-down, 4 bytes a pixel
    uint32_t width = 0, height = 0;
    std::string dir;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + size_t(x)) * 4]; }
    ~RenderedShot() {
        if (dir.empty() || ::testing::Test::HasFailure()) return;
        std::filesystem::remove_all(dir);
    }
};

// Runs the renderer (path in VANTREL_RENDER) with `arguments` into a folder named after `name`
// and this process in the temporary folder, and loads `picture` of `width` pixels from it.
inline ::testing::AssertionResult renderShot(const std::string& name, const std::string& arguments,
                                             const std::string& picture, uint32_t width,
                                             RenderedShot& shot) {
    shot.dir = (std::filesystem::temp_directory_path() /
                ("vantrel-" + name + "-" + std::to_string(getpid())))
                   .string();
    std::filesystem::remove_all(shot.dir);
    std::vector<std::string> list{"--out", shot.dir};
    for (const std::string& word : words(arguments))
        list.push_back(word);
    const ToolRun render = runTool(VANTREL_RENDER, list);
    if (render.exitCode != 0)
        return ::testing::AssertionFailure() << render.command << " failed:\n" << render.err;
    std::ifstream in(shot.dir + "/" + picture, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    if (bytes.empty() ||
        !pngDecodeRgba(bytes.data(), bytes.size(), shot.rgba, shot.width, shot.height, error))
        return ::testing::AssertionFailure() << "no picture " << picture << ": " << error;
    if (shot.width != width)
        return ::testing::AssertionFailure() << picture << " is " << shot.width << " wide";
    return ::testing::AssertionSuccess();
}
