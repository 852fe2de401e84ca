// The device's conventions, each in a small scene whose picture would change if it were wrong.
#include <cmath>

#include "tests/gfx/gfx_fixture.h"

namespace {

TEST_F(GfxTest, ClearFillsTheTargetAndReadsBackTopDown) {
    GfxTexture* t = target(16, 0x80402010);
    drawQuad(-1, 0, 1, 1, 0.5f, 0xFFFF0000); // the upper half
    Picture p = read(t);
    ASSERT_EQ(p.width, 16);
    EXPECT_EQ(p.at(3, 3), 0xFFFF0000u);
    EXPECT_EQ(p.at(3, 12), 0x80402010u);
}

} // namespace
