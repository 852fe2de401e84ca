// PNG files read back in tests: frames written by vantrel-render, generated images.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/png/png.h"

struct PngFile {
    std::vector<uint8_t> rgba; // top-down rows, 4 bytes a pixel
    uint32_t width = 0, height = 0;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + size_t(x)) * 4]; }
};

// Decodes the file; a file that is missing or does not decode fails the test.
inline PngFile loadPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    PngFile image;
    std::string error;
    EXPECT_TRUE(
        pngDecodeRgba(bytes.data(), bytes.size(), image.rgba, image.width, image.height, error))
        << path << ": " << error;
    return image;
}
