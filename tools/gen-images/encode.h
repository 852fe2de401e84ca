// PNG bytes of the generated images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png/png.h"

// pngEncode, except for palette images: platform/png hands libspng the palette before the image
// header, which libspng refuses, so those are encoded here with the header first.
bool encodeImage(const PngImage& image, std::vector<uint8_t>& out, std::string& error);
bool writeImage(const std::string& path, const PngImage& image, std::string& error);
