// Reads an XWD screen dump on standard input and prints the share of pixels that are not black
// (0 to 1), for the end-to-end tests that look at the real window under Xvfb.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <vector>

int main() {
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(std::cin)), {});
    auto field = [&](size_t index) -> uint32_t {
        size_t o = index * 4;
        if (o + 4 > d.size()) return 0;
        return uint32_t(d[o]) << 24 | uint32_t(d[o + 1]) << 16 | uint32_t(d[o + 2]) << 8 | d[o + 3];
    };
    uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || start + size_t(bytesPerLine) * height > d.size()) {
        std::fprintf(stderr, "screen_lit: unsupported dump (%u bits per pixel)\n", bitsPerPixel);
        return 1;
    }
    uint64_t lit = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + size_t(y) * bytesPerLine + size_t(x) * 4];
            uint32_t v = byteOrder ? (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                   : (uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
            if ((v & 0xFFFFFF) > 0x101010 && ((v >> 16 & 0xFF) > 16 || (v >> 8 & 0xFF) > 16 ||
                                              (v & 0xFF) > 16))
                ++lit;
        }
    std::printf("%.4f\n", double(lit) / (double(width) * height));
    return 0;
}
