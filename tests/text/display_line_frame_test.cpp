// The display line in the display texture of real frames: two runs at the same scene time play
// the same song with start times one second apart, so their lines differ in the last digit of
// the time only, and so must their pictures, in that slot's place.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/assets.h"
#include "tests/text/render_shots.h"

namespace {

// World units one unit before the camera to display-texture pixels, through the 75-degree
// square projection.
float pixelX(float x) {
    return (x * 1.3032254f + 1.0f) * 256.0f;
}
float pixelY(float y) {
    return (1.0f - y * 1.3032254f) * 256.0f;
}

TEST(DisplayLineFrame, OnlyTheTimeDigitsSlotDiffers) {
    // Song 1 for 4 seconds in one run and for 3 in the other.
    RenderedShot a, b;
    ASSERT_TRUE(renderShot("line-four", "--fps 10 --display-textures --key 2:right --shot 6",
                           "display-6.000.png", 512, a));
    ASSERT_TRUE(
        renderShot("line-three",
                   "--fps 10 --display-textures --key 1:right --key 2:left --key 3:right --shot 6",
                   "display-6.000.png", 512, b));

    // The last digit of the time is the line's last but one character; the line stands still
    // for a title of up to 16 characters.
    const int n = int(std::strlen(assetTitles[1])) + 9;
    ASSERT_LE(n, 25);
    const float x = float(n - 2) * 0.06f - (float(n) * 0.06f - 0.01f) * 0.5f;
    const int left = int(pixelX(x)) - 1, right = int(pixelX(x + 0.05f)) + 1;
    // Upside down, the line lies near the top of the texture: y 0.65 above 0.6.
    const int top = int(pixelY(0.65f)) - 1, bottom = int(pixelY(0.6f)) + 1;
    // Only the line's rows are compared: the metaballs below it follow each run's accents.
    int inSlot = 0, elsewhere = 0;
    for (int py = top - 8; py <= bottom + 8; ++py)
        for (int px = 0; px < 512; ++px) {
            if (std::memcmp(a.at(px, py), b.at(px, py), 4) == 0) continue;
            if (px >= left && px <= right && py >= top && py <= bottom)
                ++inSlot;
            else
                ++elsewhere;
        }
    EXPECT_GT(inSlot, 20);
    EXPECT_EQ(elsewhere, 0);
}

} // namespace
