// Reads an XWD screen dump on standard input and prints the share of pixels that are not black
// (0 to 1), for the end-to-end tests that look at the real window under Xvfb. With --bounds it
// prints the smallest rectangle holding every lit pixel instead, as "LEFT TOP WIDTH HEIGHT"
// (all 0 when nothing is lit): where the picture lies on the screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    bool bounds = argc > 1 && std::string(argv[1]) == "--bounds";
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(std::cin)), {});
    auto field = [&](size_t index) -> uint32_t {
        size_t o = index * 4;
        if (o + 4 > d.size()) return 0;
        return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | d[o + 3];
    };
    uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    size_t start = size_t(headerSize) + size_t(colours) * 12;
    // 24 bits a pixel where the screen holds windows of several visuals (a window manager's
    // frames), else 32.
    size_t pixelBytes = bitsPerPixel / 8;
    if ((pixelBytes != 3 && pixelBytes != 4) || width == 0 ||
        start + size_t(bytesPerLine) * height > d.size()) {
        std::fprintf(stderr, "screen_lit: unsupported dump (%u bits per pixel)\n", bitsPerPixel);
        return 1;
    }
    uint64_t lit = 0;
    uint32_t left = width, top = height, right = 0, bottom = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * pixelBytes];
            uint32_t v = 0; // the pixel's bytes in their stored order, red in bits 16..23
            for (size_t i = 0; i < pixelBytes; ++i)
                v |= uint32_t(p[byteOrder ? pixelBytes - 1 - i : i]) << (8 * i);
            if ((v & 0xFFFFFF) > 0x101010 &&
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
