// playlist_bar PICTURE...: which row of the song list the playing song's bar lies on, in pictures
// of the real window (XWD dumps) or frames (PNG) taken a moment apart. Prints "ROW LEAD": the row
// whose bar strips (the bar's margins above and below the titles, where no glyph is drawn) are
// brightest, and by how much (0 to 255) they outshine the next brightest row's. Each pixel counts
// with the darkest colour it had in the pictures, so that the sparkles and stars passing over the
// list fall away while the bar, which stays, remains.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "effects/song_list.h"
#include "tests/support/screen_picture.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: playlist_bar PICTURE...\n");
        return 2;
    }
    ScreenPicture darkest;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        ScreenPicture picture;
        std::string error;
        if (!readScreenPicture(in, picture, error)) {
            std::fprintf(stderr, "playlist_bar: %s: %s\n", argv[i], error.c_str());
            return 1;
        }
        if (i == 1) darkest = picture;
        if (picture.width != darkest.width || picture.height != darkest.height) {
            std::fprintf(stderr, "playlist_bar: %s is not the size of %s\n", argv[i], argv[1]);
            return 1;
        }
        for (size_t p = 0; p < picture.pixels.size(); ++p) {
            uint32_t a = darkest.pixels[p], b = picture.pixels[p], least = 0;
            for (int shift = 0; shift < 24; shift += 8)
                least |= std::min(a >> shift & 0xFF, b >> shift & 0xFF) << shift;
            darkest.pixels[p] = least;
        }
    }
    // The 4:3 picture as the window shows it, letterboxed; world units on the plane one unit
    // before the camera, whose half-height is tan(37.5 degrees).
    const double pictureWidth = std::min<double>(darkest.width, darkest.height * 4.0 / 3.0);
    const double pictureHeight = pictureWidth * 0.75;
    const double left = (darkest.width - pictureWidth) / 2,
                 top = (darkest.height - pictureHeight) / 2;
    const double halfHeight = std::tan(37.5 * M_PI / 180);
    auto column = [&](double x) {
        return int(std::lround(left + (x / (halfHeight * 4 / 3) + 1) * 0.5 * pictureWidth));
    };
    auto row = [&](double y) {
        return int(std::lround(top + (1 - y / halfHeight) * 0.5 * pictureHeight));
    };
    // Across the middle of the shortest title's bar.
    const int x0 = column(-0.5 - 0.4 * songListTextWidth(10)),
              x1 = column(-0.5 + 0.4 * songListTextWidth(10));
    std::vector<double> brightness;
    for (int r = 0; r < 10; ++r) {
        const float baseline = songListBaseline(r);
        double sum = 0;
        long count = 0;
        // The bar reaches 0.015 below the baseline and 0.015 above the glyphs' top.
        for (const auto& [low, high] :
             {std::pair{baseline - 0.013, baseline - 0.003},
              std::pair{baseline + songListCell + 0.003, baseline + songListCell + 0.013}})
            for (int y = row(high); y <= row(low); ++y)
                for (int x = x0; x <= x1; ++x) {
                    const uint32_t v = darkest.at(uint32_t(x), uint32_t(y));
                    sum += ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) / 3.0;
                    ++count;
                }
        brightness.push_back(sum / double(count));
    }
    const int best =
        int(std::max_element(brightness.begin(), brightness.end()) - brightness.begin());
    double next = 0;
    for (int r = 0; r < 10; ++r)
        if (r != best) next = std::max(next, brightness[r]);
    std::printf("%d %.1f\n", best, brightness[best] - next);
    return 0;
}
