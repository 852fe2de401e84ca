// Glyph quads on a real (headless) device: the texture rectangle, both orientations, and the
// states left behind.
#include "tests/gfx/gfx_fixture.h"
#include "text/text.h"

namespace {

constexpr uint32_t topColour = 0xFF20C040, bottomColour = 0xFF3040E0, edgeColour = 0xFFFF00FF;

// A font of 8 x 7 cells of 8 x 8 texels: each cell's upper half one colour, its lower half
// another, and its last column and row a third that the pulled-in edges must never show.
GfxTexture* makeFont() {
    GfxTexture* font = gfxCreateTexture(64, 56, false);
    GfxLockedRect rect = gfxLockTexture(font);
    for (int y = 0; y < 56; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rect.texels) + y * rect.pitch);
        for (int x = 0; x < 64; ++x)
            row[x] = (x % 8 == 7 || y % 8 == 7) ? edgeColour
                     : (y % 8 < 4)              ? topColour
                                                : bottomColour;
    }
    gfxUnlockTexture(font);
    return font;
}

class GlyphDevice : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        font = makeFont();
        picture = target(64, 0xFF000000);
        identityTransforms();
        gfxBeginScene();
    }
    void drawFull(uint8_t code, bool upsideDown) {
        const float lower = upsideDown ? 1.0f : -1.0f, upper = -lower;
        drawGlyph({-1, lower, 0.5f}, {-1, upper, 0.5f}, {1, upper, 0.5f}, {1, lower, 0.5f}, code,
                  font, 1.0f / 64, 1.0f / 56);
    }
    Picture finish() {
        gfxEndScene();
        return read(picture);
    }
    GfxTexture* font = nullptr;
    GfxTexture* picture = nullptr;
};

TEST_F(GlyphDevice, ShowsTheCellWithoutItsPulledInEdges) {
    drawFull('A', false);
    const Picture p = finish();
    EXPECT_EQ(p.at(32, 5), topColour);
    EXPECT_EQ(p.at(32, 58), bottomColour);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NE(p.at(x, y), edgeColour) << x << "," << y;
}

TEST_F(GlyphDevice, UpsideDownQuadIsDrawnToo) {
    drawFull('%', true); // lower edge at the top of the target: the opposite winding
    const Picture p = finish();
    EXPECT_EQ(p.at(32, 5), bottomColour);
    EXPECT_EQ(p.at(32, 58), topColour);
}

TEST_F(GlyphDevice, LeavesBlendingOffAndCountingClockwiseCulledAgain) {
    drawFull('b', false);
    gfxSetTexture(nullptr);
    drawQuad(-1, 0, 1, 1, 0.4f, 0x40FFFFFF);         // upper half, translucent: not blended
    drawQuad(-1, -1, 1, 0, 0.4f, 0xFFFFFFFF, false); // lower half, counter-clockwise: culled
    const Picture p = finish();
    EXPECT_EQ(p.at(32, 5), 0x40FFFFFFu);
    EXPECT_EQ(p.at(32, 58), bottomColour);
}

TEST_F(GlyphDevice, CharacterWithoutGlyphDrawsNothing) {
    drawFull(' ', false);
    drawFull('~', true);
    const Picture p = finish();
    EXPECT_EQ(p.at(32, 5), 0xFF000000u);
    EXPECT_EQ(p.at(32, 58), 0xFF000000u);
}

} // namespace
