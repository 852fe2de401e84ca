// frame_lit FILE.png: prints the share of pixels of a frame that are not black (0 to 1), for the
// tests that look at a picture written by an installed vantrel-render.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_lit FILE.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    std::string error;
    if (!pngDecodeRgba(bytes.data(), bytes.size(), rgba, width, height, error) || width == 0) {
        std::fprintf(stderr, "frame_lit: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    size_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        lit += rgba[i] > 16 || rgba[i + 1] > 16 || rgba[i + 2] > 16;
    std::printf("%.4f\n", double(lit) / (double(width) * height));
    return 0;
}
