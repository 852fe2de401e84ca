// The device on an SDL window: letterboxing, and a present that reaches the window. Needs a
// display (CTest runs it under Xvfb when there is one); skipped without.
#include <SDL.h>

#include <string>
#include <vector>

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

// A window of this size with the device on it, mapped (until it is, GL owns none of its
// pixels); nullptr with the reason in `failure` when either cannot be had.
SDL_Window* openDeviceWindow(int width, int height, std::string& failure) {
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!window) {
        failure = SDL_GetError();
        return nullptr;
    }
    if (!gfxCreateOnWindow(window, GfxConfig{}, failure)) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    return window;
}

void closeDeviceWindow(SDL_Window* window) {
    gfxDestroy();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

TEST(WindowDevice, PresentsOntoTheWindow) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    std::string failure;
    SDL_Window* window = openDeviceWindow(640, 360, failure);
    ASSERT_NE(window, nullptr) << failure;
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
    closeDeviceWindow(window);
}

// A window of the picture's own size has no bars: it must show every pixel of the picture as it
// is, and a blank picture after a drawn one must replace all of it.
TEST(WindowDevice, PresentsAtItsOwnSizePixelForPixel) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    std::string failure;
    SDL_Window* window = openDeviceWindow(1024, 768, failure);
    ASSERT_NE(window, nullptr) << failure;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF000000, 1.0f, 0);
    // Colours that change from pixel to pixel along both axes, so that a shifted or filtered copy
    // shows.
    struct {
        float x, y, z;
        uint32_t colour;
    } quad[4] = {{-1, -1, 0.5f, 0xFF0000FF},
                 {-1, 1, 0.5f, 0xFFFF0000},
                 {1, 1, 0.5f, 0xFF00FF00},
                 {1, -1, 0.5f, 0xFFFFFFFF}};
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof quad[0]);
    gfxPresent();
    std::vector<uint8_t> picture;
    int w = 0, h = 0;
    gfxReadTarget(gfxBackBuffer(), picture, w, h); // row 0 is the picture's top
    ASSERT_EQ(w, 1024);
    std::vector<uint8_t> shown(picture.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, shown.data()); // row 0 its bottom
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            for (int c = 0; c < 3; ++c)
                if (picture[(size_t(y) * 1024 + x) * 4 + c] !=
                    shown[(size_t(767 - y) * 1024 + x) * 4 + c])
                    differing++;
    EXPECT_EQ(differing, 0);

    gfxClear(0xFF000000, 1.0f, 0); // blank: shown without drawing
    gfxPresent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    int lit = 0;
    for (size_t i = 0; i < shown.size(); i += 4)
        if (shown[i] || shown[i + 1] || shown[i + 2]) lit++;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    closeDeviceWindow(window);
}

} // namespace
