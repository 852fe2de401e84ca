// Pictures the end-to-end checks look at: an X screen or window dump (xwd's format, as the real
// window shows it under Xvfb) or a PNG written by vantrel-render, as top-down 0xRRGGBB pixels.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png.h"

struct ScreenPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows from the top
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// Decodes an XWD dump of 24 or 32 bits a pixel (24 where the screen holds windows of several
// visuals, such as a window manager's frames).
inline bool decodeXwd(const std::vector<unsigned char>& d, ScreenPicture& picture,
                      std::string& error) {
    auto field = [&](size_t index) -> uint32_t {
        size_t o = index * 4;
        if (o + 4 > d.size()) return 0;
        return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | d[o + 3];
    };
    uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    size_t start = size_t(headerSize) + size_t(colours) * 12;
    size_t pixelBytes = bitsPerPixel / 8;
    if ((pixelBytes != 3 && pixelBytes != 4) || width == 0 ||
        start + size_t(bytesPerLine) * height > d.size()) {
        error = "unsupported dump (" + std::to_string(bitsPerPixel) + " bits per pixel)";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * pixelBytes];
            uint32_t v = 0; // the pixel's bytes in their stored order, red in bits 16..23
            for (size_t i = 0; i < pixelBytes; ++i)
                v |= uint32_t(p[byteOrder ? pixelBytes - 1 - i : i]) << (8 * i);
            picture.pixels[size_t(y) * width + x] = v & 0xFFFFFF;
        }
    return true;
}

// Reads a PNG file or an XWD dump, told apart by PNG's signature.
inline bool readScreenPicture(std::istream& in, ScreenPicture& picture, std::string& error) {
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 8 || bytes[0] != 0x89 || bytes[1] != 'P')
        return decodeXwd(bytes, picture, error);
    std::vector<uint8_t> rgba;
    if (!pngDecodeRgba(bytes.data(), bytes.size(), rgba, picture.width, picture.height, error))
        return false;
    picture.pixels.resize(rgba.size() / 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] =
            uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    return true;
}
