// PNG decoding for the textures, apart from OpenGL so that it can be tested and fuzzed alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes PNG bytes of any colour type into top-down RGBA8 rows (palette transparency and grey
// expanded). False with the reason in `error` when the bytes do not decode or the image is larger
// than a texture may be (16384 on a side).
bool pngDecodeRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, uint32_t& width,
                   uint32_t& height, std::string& error);
