// Reads an XWD screen dump on standard input and prints the share of pixels that are not black
// (0 to 1), for the end-to-end tests that look at the real window under Xvfb. With --bounds it
// prints the smallest rectangle holding every lit pixel instead, as "LEFT TOP WIDTH HEIGHT"
// (all 0 when nothing is lit): where the picture lies on the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "tests/support/screen_picture.h"

int main(int argc, char** argv) {
    bool bounds = argc > 1 && std::string(argv[1]) == "--bounds";
    ScreenPicture picture;
    std::string error;
    if (!readScreenPicture(std::cin, picture, error)) {
        std::fprintf(stderr, "screen_lit: %s\n", error.c_str());
        return 1;
    }
    const uint32_t width = picture.width, height = picture.height;
    uint64_t lit = 0;
    uint32_t left = width, top = height, right = 0, bottom = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = picture.at(x, y);
            if (v > 0x101010 &&
                ((v >> 16 & 0xFF) > 16 || (v >> 8 & 0xFF) > 16 || (v & 0xFF) > 16)) {
                ++lit;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    if (!bounds)
        std::printf("%.4f\n", double(lit) / (double(width) * height));
    else if (lit == 0)
        std::printf("0 0 0 0\n");
    else
        std::printf("%u %u %u %u\n", left, top, right - left, bottom - top);
    return 0;
}
