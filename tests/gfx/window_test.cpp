// The device on an SDL window: letterboxing, and a present that reaches the window. Needs a
// display (CTest runs it under Xvfb when there is one); skipped without.
#include <SDL.h>

#include <gtest/gtest.h>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx.h"

namespace {

struct LetterboxCase {
    int width, height;
    GfxRect expected;
};

TEST(Letterbox, KeepsTheAspectWithBarsOnTheOtherSides) {
    const LetterboxCase cases[] = {
        {1024, 768, {0, 0, 1024, 768}},     // the same shape
        {2048, 1536, {0, 0, 2048, 1536}},   // larger, same shape
        {1920, 1080, {240, 0, 1440, 1080}}, // wider: bars left and right
        {1024, 1024, {0, 128, 1024, 768}},  // taller: bars above and below
        {1, 1, {0, 0, 1, 1}},
        {0, 600, {0, 0, 0, 0}}, // a minimised window
    };
    for (const LetterboxCase& c : cases) {
        GfxRect r = gfxLetterbox(1024, 768, c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(r.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(r.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(WindowDevice, PresentsOntoTheWindow) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, 640, 360, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(gfxCreateOnWindow(window, GfxConfig{}, error)) << error;
    for (int i = 0; i < 20; ++i) { // let the window be mapped, or GL owns none of its pixels
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF000000, 1.0f, 0);
    const float top[4][3] = {{-1, 0.5f, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}, {1, 0.5f, 0.5f}};
    struct {
        float x, y, z;
        uint32_t colour;
    } quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {top[i][0], top[i][1], top[i][2], 0xFFFF0000};
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof quad[0]); // the top quarter red
    gfxPresent();
    EXPECT_EQ(gfxStats().presents, 1u);
    // 640 x 360 shows the 4:3 picture as 480 x 360 from x = 80; GL's window rows count upwards.
    // Mesa's software renderer keeps the window's back buffer as it was swapped, so the
    // presented pixels can be read there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    auto pixel = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, 359 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(pixel(320, 20), 0xFF0000u);  // top middle: red
    EXPECT_EQ(pixel(320, 300), 0x000000u); // lower middle: the picture's black
    EXPECT_EQ(pixel(100, 20), 0xFF0000u);  // inside the picture's left edge
    EXPECT_EQ(pixel(60, 20), 0x000000u);   // the bar beside it
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    gfxDestroy();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

} // namespace
