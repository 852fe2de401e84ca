// brightness_psnr A.png B.png: the peak signal-to-noise ratio in dB of the two pictures'
// brightness (BT.601 luma), for comparing a picture drawn by another build or driver with the
// reference. Prints "inf" for identical brightness; pictures of different sizes are an error.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png/png.h"

namespace {

bool readPicture(const char* path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    if (pngDecodeRgba(bytes.data(), bytes.size(), rgba, width, height, error) && width > 0)
        return true;
    std::fprintf(stderr, "brightness_psnr: %s: %s\n", path, error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: brightness_psnr A.png B.png\n");
        return 2;
    }
    std::vector<uint8_t> a, b;
    uint32_t aWidth = 0, aHeight = 0, bWidth = 0, bHeight = 0;
    if (!readPicture(argv[1], a, aWidth, aHeight) || !readPicture(argv[2], b, bWidth, bHeight))
        return 1;
    if (aWidth != bWidth || aHeight != bHeight) {
        std::fprintf(stderr, "brightness_psnr: %u x %u beside %u x %u\n", aWidth, aHeight, bWidth,
                     bHeight);
        return 1;
    }
    double squares = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        auto luma = [](const std::vector<uint8_t>& p, size_t at) {
            return 0.299 * p[at] + 0.587 * p[at + 1] + 0.114 * p[at + 2];
        };
        const double difference = luma(a, i) - luma(b, i);
        squares += difference * difference;
    }
    const double mean = squares / (double(aWidth) * aHeight);
    if (mean == 0)
        std::printf("inf\n");
    else
        std::printf("%.2f\n", 10 * std::log10(255.0 * 255.0 / mean));
    return 0;
}
