// PNG decoding for the textures and encoding for the generators and the tools, apart from OpenGL
// so that both can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PngColour { Grey8, Rgba8, Palette2 };
// Smallest: zlib's default level and every row filter tried (the generators' images). Fast: a low
// level and one row filter, about five times quicker for a 16% larger file (the tools' shots).
enum class PngEffort { Smallest, Fast };

struct PngImage {
    uint32_t width = 0, height = 0;
    PngColour colour = PngColour::Rgba8;
    // Rows top-down, packed as the colour type says: 1 byte per grey pixel, 4 per RGBA pixel,
    // 4 pixels per byte for the 2-bit palette (first pixel in the high bits), rows byte-aligned.
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette; // 0xAARRGGBB entries, up to 4 for Palette2
    PngEffort effort = PngEffort::Smallest;
};

// Encodes the image; false with a reason in `error` when the encoder refuses it.
bool pngEncode(const PngImage& image, std::vector<uint8_t>& out, std::string& error);
// Encodes and writes the file as platform/files/output.h does: a failed write leaves an old file
// as it was.
bool pngWriteFile(const std::string& path, const PngImage& image, std::string& error);
// Writes top-down RGBA8 rows (4 bytes a pixel) as an RGBA PNG file.
bool pngWriteRgba(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
                  std::string& error, PngEffort effort = PngEffort::Smallest);

// Decodes PNG bytes of any colour type into top-down RGBA8 rows (palette transparency and grey
// expanded). False with the reason in `error` when the bytes do not decode or the image is larger
// than a texture may be (16384 on a side).
bool pngDecodeRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, uint32_t& width,
                   uint32_t& height, std::string& error);
