// The song list in real frames: at the same scene time, one run still plays song 0 (the bar on
// row 0) and the other switched to song 1 two seconds earlier (the bar on row 1). In row 0 the
// first picture must show the bar's translucent colour over what the second shows there, and
// the title's glyphs untinted on top of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/song_list.h"
#include "tests/text/render_shots.h"

namespace {

// World units in the plane one unit before the camera to back-buffer pixels, through the
// 75-degree, 4:3 main projection.
float pixelX(float x) {
    return (x * 1.3032254f / 1.3333334f + 1.0f) * 512.0f;
}
float pixelY(float y) {
    return (1.0f - y * 1.3032254f) * 384.0f;
}

// The largest channel difference between `pixel` and `under` with `colour` blended over it at
// alpha `alpha` (0..1).
float fromBlend(const uint8_t* pixel, const uint8_t* under, uint32_t colour, float alpha) {
    float worst = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float c = float(colour >> (16 - 8 * k) & 0xFF);
        worst = std::max(worst, std::fabs(pixel[k] - (under[k] * (1 - alpha) + c * alpha)));
    }
    return worst;
}
float fromPixel(const uint8_t* a, const uint8_t* b) {
    float worst = 0.0f;
    for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::fabs(float(a[k]) - float(b[k])));
    return worst;
}

TEST(SongListFrame, BarLiesBehindTheCurrentTitle) {
    RenderedShot a, b;
    ASSERT_TRUE(renderShot("list-song0", "--fps 10 --shot 6", "frame-6.000.png", 1024, a));
    ASSERT_TRUE(
        renderShot("list-song1", "--fps 10 --key 2:right --shot 6", "frame-6.000.png", 1024, b));

    int lengths[songCount];
    for (int r = 0; r < songCount; ++r)
        lengths[r] = int(std::strlen(songTable[r].title));
    ASSERT_GT(lengths[0], 0) << "the build has no titles";
    const SongListBar bar = songListBar(lengths, 0, 0, 6.0f, 0.0f);
    const float alpha = float(bar.colour >> 24) / 255.0f;
    const float baseline = songListBaseline(0);
    const int glyphTop = int(pixelY(baseline + songListCell)) - 1;
    const int glyphBottom = int(pixelY(baseline)) + 1;

    // Inside the bar, one pixel in from its edges: the strips above and below the glyphs show
    // the bar's colour blended over the other picture; in the glyphs' rows the ink stays as it
    // is in the other picture.
    int strip = 0, tinted = 0, band = 0, untinted = 0;
    for (int y = int(pixelY(bar.top)) + 1; y < int(pixelY(bar.bottom)); ++y)
        for (int x = int(pixelX(bar.left)) + 1; x < int(pixelX(bar.right)); ++x) {
            const uint8_t *pa = a.at(x, y), *pb = b.at(x, y);
            if (y >= glyphTop && y <= glyphBottom) {
                ++band;
                if (fromPixel(pa, pb) + 10.0f < fromBlend(pa, pb, bar.colour, alpha)) ++untinted;
            } else {
                ++strip;
                if (fromBlend(pa, pb, bar.colour, alpha) <= 6.0f) ++tinted;
            }
        }
    ASSERT_GT(strip, 1000);
    EXPECT_GT(tinted, strip * 3 / 4);
    EXPECT_GT(untinted, band / 10);
}

} // namespace
