// The display line in the display texture of real frames: two runs at the same scene time play
// the same song with start times one second apart, so their lines differ in the last digit of
// the time only, and so must their pictures, in that slot's place.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/text/render_shots.h"

namespace {

TEST(DisplayLineFrame, OnlyTheTimeDigitsSlotDiffers) {
    // Song 1, "ixel - wire walk": a static 25-character line. 0:04 in one run, 0:03 in the other.
    const std::string four = renderShots("line-four", "--fps 10 --display --key 2:right --shot 6");
    const std::string three =
        renderShots("line-three", "--fps 10 --display --key 1:right --key 2:left --key 3:right "
                                  "--shot 6");
    ASSERT_FALSE(four.empty());
    ASSERT_FALSE(three.empty());
    Shot a, b;
    ASSERT_TRUE(loadShot(four + "/display-6.000.png", a));
    ASSERT_TRUE(loadShot(three + "/display-6.000.png", b));
    ASSERT_EQ(a.width, 512u);
    ASSERT_EQ(b.width, 512u);

    // Slot 23 spans x 0.635 to 0.685 and the line y 0.6 to 0.65, one unit before the camera,
    // through the 75-degree square projection: pixels 467.9 to 484.5 across and, upside down
    // at the top of the texture, rows 39.1 to 55.8.
    // Only the line's rows are compared: the metaballs below it follow each run's accents.
    int inSlot = 0, elsewhere = 0;
    for (int y = 30; y < 66; ++y)
        for (int x = 0; x < 512; ++x) {
            if (std::memcmp(a.at(x, y), b.at(x, y), 4) == 0) continue;
            if (x >= 466 && x <= 486 && y >= 37 && y <= 58)
                ++inSlot;
            else
                ++elsewhere;
        }
    EXPECT_GT(inSlot, 20);
    EXPECT_EQ(elsewhere, 0);
    if (!HasFailure()) {
        removeShots(four);
        removeShots(three);
    }
}

} // namespace
