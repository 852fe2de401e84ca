// The device on an SDL window: letterboxing, and a present that reaches the window, on an Xvfb
// of the test's own.
#include <SDL.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/device.h"
#include "platform/gfx/gfx.h"
#include "tests/support/x_server.h"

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
SDL_Window* openDeviceWindow(int width, int height, std::string& failure, int samples = 4) {
    SDL_Window* window = SDL_CreateWindow("gfx", 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (!window) {
        failure = SDL_GetError();
        return nullptr;
    }
    GfxConfig config;
    config.multiSamples = samples;
    if (!gfxCreateOnWindow(window, config, failure)) {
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

uint32_t rgbAt(const std::vector<uint8_t>& picture, int x, int y) {
    const uint8_t* p = &picture[(size_t(y) * 1024 + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Pixels of a 1024 x 768 picture (top-down RGBA) that the window's back buffer does not show at
// the same place: Mesa's software renderer keeps it as it was swapped, GL row 0 at the bottom.
int pixelsNotShownUpright(const std::vector<uint8_t>& picture) {
    std::vector<uint8_t> shown(picture.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (rgbAt(picture, x, y) != rgbAt(shown, x, 767 - y)) differing++;
    return differing;
}

struct BarsCase {
    int width, height;
    GfxRect picture; // where the 4:3 picture lands, rows counted from the top
};

// The picture's top quarter red, on a window that was white: the picture lands scaled in its
// place and both bars beside it, or above and below it, are black to their edges.
TEST(WindowDevice, PresentsOntoTheWindow) {
    XServer display;
    std::string started;
    ASSERT_TRUE(display.start(started)) << started;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const BarsCase cases[] = {{640, 360, {80, 0, 480, 360}}, {480, 480, {0, 60, 480, 360}}};
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); // each case ends SDL
        std::string failure;
        SDL_Window* window = openDeviceWindow(c.width, c.height, failure);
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
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof quad[0]);
        gfxFlush();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gfxDevice.gl.framebuffer = ~0u;
        gfxPresent();
        EXPECT_EQ(gfxStats().presents, 1u);
        // Mesa's software renderer keeps the window's back buffer as it was swapped, so the
        // presented pixels can be read there; GL's window rows count upwards.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        auto pixel = [&c](int x, int y) {
            uint8_t p[4] = {};
            glReadPixels(x, c.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        };
        const GfxRect& r = c.picture;
        EXPECT_EQ(pixel(r.x + r.width / 2, r.y + 20), 0xFF0000u);  // top middle: red
        EXPECT_EQ(pixel(r.x + 2, r.y + 2), 0xFF0000u);             // its top left corner
        EXPECT_EQ(pixel(r.x + r.width / 2, r.y + 300), 0x000000u); // the picture's black
        // The bars' corners: left and right of the picture, or above and below it.
        const GfxRect bars[2] = {r.x > 0 ? GfxRect{0, 0, r.x, c.height}
                                         : GfxRect{0, 0, c.width, r.y},
                                 r.x > 0 ? GfxRect{r.x + r.width, 0, r.x, c.height}
                                         : GfxRect{0, r.y + r.height, c.width, r.y}};
        for (const GfxRect& bar : bars)
            for (int x : {bar.x, bar.x + bar.width - 1})
                for (int y : {bar.y, bar.y + bar.height - 1})
                    EXPECT_EQ(pixel(x, y), 0x000000u) << x << ", " << y;
        EXPECT_NE(gfxDevice.scaledPicture.program, 0u) << "the scaled picture was not drawn";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        closeDeviceWindow(window);
    }
}

// A window of the picture's own size has no bars: it must show every pixel of the picture as it
// is, and a blank picture after a drawn one must replace all of it.
TEST(WindowDevice, PresentsAtItsOwnSizePixelForPixel) {
    XServer display;
    std::string started;
    ASSERT_TRUE(display.start(started)) << started;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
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
    EXPECT_EQ(pixelsNotShownUpright(picture), 0);
    std::vector<uint8_t> shown(picture.size());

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

// A scene that shows where rows, facing, scissors, the stencil and sprite coordinates land: a
// clear of the top rows and the left columns, a triangle of each winding (the default culls one),
// a marked quad kept out of a larger one, and a point sprite whose texture is red above and blue
// below.
void drawOrientationProbe(GfxTexture* sprite) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF000000, 1.0f, 0);
    const GfxRect lines[2] = {{0, 0, 1024, 3}, {0, 0, 5, 768}};
    gfxClearColourWithin(lines, 2, 0xFFFF00FF, 1.0f, 0);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    const Vertex clockwise[3] = {{-0.9f, 0.9f, 0.5f, 0xFF00FF00},
                                 {-0.5f, 0.9f, 0.5f, 0xFF00FF00},
                                 {-0.9f, 0.3f, 0.5f, 0xFF00FF00}};
    const Vertex counterClockwise[3] = {{0.5f, 0.9f, 0.5f, 0xFFFF0000},
                                        {0.9f, 0.3f, 0.5f, 0xFFFF0000},
                                        {0.9f, 0.9f, 0.5f, 0xFFFF0000}};
    gfxDrawUP(GfxPrimitive::TriangleList, 1, clockwise, sizeof(Vertex));
    gfxDrawUP(GfxPrimitive::TriangleList, 1, counterClockwise, sizeof(Vertex));
    const Vertex marked[4] = {{-0.2f, -0.3f, 0.5f, 0xFF0000FF},
                              {-0.2f, 0.1f, 0.5f, 0xFF0000FF},
                              {0.1f, 0.1f, 0.5f, 0xFF0000FF},
                              {0.1f, -0.3f, 0.5f, 0xFF0000FF}};
    const Vertex around[4] = {{-0.4f, -0.6f, 0.7f, 0xFFFFFF00},
                              {-0.4f, 0.2f, 0.7f, 0xFFFFFF00},
                              {0.3f, 0.2f, 0.7f, 0xFFFFFF00},
                              {0.3f, -0.6f, 0.7f, 0xFFFFFF00}};
    gfxSetStencil(GfxStencil::Mark);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, marked, sizeof(Vertex));
    gfxSetStencil(GfxStencil::OutsideMark);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, around, sizeof(Vertex));
    gfxSetStencil(GfxStencil::Off);
    gfxSetTexture(sprite);
    gfxSetPointSprites(true);
    gfxSetPointSize(40.0f);
    const Vertex point = {0.6f, -0.6f, 0.5f, 0xFFFFFFFF};
    gfxDrawUP(GfxPrimitive::PointList, 1, &point, sizeof(Vertex));
    gfxSetPointSprites(false);
    gfxSetTexture(nullptr);
}

GfxTexture* redOverBlueTexture() {
    GfxTexture* texture = gfxCreateTexture(2, 2, false);
    GfxLockedRect texels = gfxLockTexture(texture);
    texels.texels[0] = texels.texels[1] = 0xFFFF0000;
    uint32_t* below = texels.texels + texels.pitch / 4;
    below[0] = below[1] = 0xFF0000FF;
    gfxUnlockTexture(texture);
    return texture;
}

// Without multisampling, a window of the picture's size is drawn on directly (its framebuffer
// turned over by the clip origin): the picture must be the one drawn headless, upright on the
// window, and a window resized since must go back to the copy.
TEST(WindowDevice, DrawsAnUnsampledPictureOnTheWindowAsDrawnHeadless) {
    XServer display;
    std::string started;
    ASSERT_TRUE(display.start(started)) << started;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    std::string failure;
    SDL_Window* window = openDeviceWindow(1024, 768, failure, 1);
    SDL_GL_ResetAttributes();
    ASSERT_NE(window, nullptr) << failure;
    ASSERT_TRUE(gfxBackBuffer()->onWindow) << "the picture is not drawn on the window";
    drawOrientationProbe(redOverBlueTexture());
    std::vector<uint8_t> onWindow;
    int w = 0, h = 0;
    gfxReadTarget(gfxBackBuffer(), onWindow, w, h);
    gfxPresent();
    EXPECT_EQ(pixelsNotShownUpright(onWindow), 0);
    EXPECT_EQ(rgbAt(onWindow, 512, 1), 0xFF00FFu); // the cleared top rows
    EXPECT_EQ(rgbAt(onWindow, 512, 3), 0x000000u);

    SDL_SetWindowSize(window, 800, 600);
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    gfxPresent();
    EXPECT_FALSE(gfxBackBuffer()->onWindow) << "a resized window is still drawn on";
    // Drawn on its own framebuffer again, the picture reaches the window scaled to 800 x 600.
    drawOrientationProbe(redOverBlueTexture());
    gfxPresent();
    EXPECT_NE(gfxDevice.scaledPicture.program, 0u) << "the scaled picture was not drawn";
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    auto shownAt = [](int x, int y) { // window pixels from the top
        uint8_t p[4] = {};
        glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(shownAt(1, 300), 0xFF00FFu);  // the cleared left columns
    EXPECT_EQ(shownAt(101, 78), 0x00FF00u); // the clockwise triangle
    EXPECT_EQ(shownAt(703, 47), 0x000000u); // where the other one was culled
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    closeDeviceWindow(window);

    GfxConfig unsampled;
    unsampled.multiSamples = 1;
    ASSERT_TRUE(gfxCreateHeadless(unsampled, failure)) << failure;
    drawOrientationProbe(redOverBlueTexture());
    gfxPresent();
    std::vector<uint8_t> headless;
    gfxReadTarget(gfxBackBuffer(), headless, w, h);
    gfxDestroy();
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (rgbAt(onWindow, x, y) != rgbAt(headless, x, y)) differing++;
    EXPECT_EQ(differing, 0);
    // What the probe must show for the comparison to mean anything.
    EXPECT_EQ(rgbAt(headless, 2, 400), 0xFF00FFu);   // the cleared left columns
    EXPECT_EQ(rgbAt(headless, 130, 100), 0x00FF00u); // the clockwise triangle is kept
    EXPECT_EQ(rgbAt(headless, 900, 60), 0x000000u);  // the counter-clockwise one culled
}

// The pixels of the back buffer's resolve target, read straight from GL.
std::vector<uint8_t> resolveTargetPixels() {
    const GfxSurface& b = *gfxBackBuffer();
    std::vector<uint8_t> rgba(size_t(b.width) * b.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.resolveFramebuffer);
    glReadPixels(0, 0, int(b.width), int(b.height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gfxDevice.gl.framebuffer = ~0u;
    return rgba;
}

int pixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (rgbAt(a, x, y) != rgbAt(b, x, y)) differing++;
    return differing;
}

// One sample with its edges smoothed on a window of the picture's size is smoothed straight onto
// the window, past the resolve target (left as it was until the picture is read): the window
// must show the picture smoothed headless, pixel for pixel, and a window resized since must get
// the smoothed picture through the resolve target, scaled.
TEST(WindowDevice, SmoothsStraightOntoAWindowOfItsSizeAsHeadless) {
    std::string failure;
    GfxConfig unsampled;
    unsampled.multiSamples = 1;
    ASSERT_TRUE(gfxCreateHeadless(unsampled, failure)) << failure;
    drawOrientationProbe(redOverBlueTexture());
    gfxPresent();
    std::vector<uint8_t> plain, smoothed;
    int w = 0, h = 0;
    gfxReadTarget(gfxBackBuffer(), plain, w, h);
    gfxSetEdgeSmoothing(true);
    drawOrientationProbe(redOverBlueTexture());
    gfxPresent();
    gfxReadTarget(gfxBackBuffer(), smoothed, w, h);
    gfxDestroy();
    ASSERT_GT(pixelsDiffering(plain, smoothed), 100) << "the probe's edges were not smoothed";

    XServer display;
    std::string started;
    ASSERT_TRUE(display.start(started)) << started;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = openDeviceWindow(1024, 768, failure, 1);
    ASSERT_NE(window, nullptr) << failure;
    gfxSetEdgeSmoothing(true);
    const std::vector<uint8_t> untouched(size_t(1024) * 768 * 4, 0x5A);
    auto markResolveTarget = [] {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gfxBackBuffer()->resolveFramebuffer);
        glClearColor(0x5A / 255.0f, 0x5A / 255.0f, 0x5A / 255.0f, 0x5A / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gfxDevice.gl.framebuffer = ~0u;
    };
    drawOrientationProbe(redOverBlueTexture());
    markResolveTarget();
    gfxPresent();
    EXPECT_EQ(pixelsDiffering(resolveTargetPixels(), untouched), 0)
        << "the smoothed picture went through the resolve target";
    std::vector<uint8_t> read;
    gfxReadTarget(gfxBackBuffer(), read, w, h);
    EXPECT_EQ(pixelsNotShownUpright(smoothed), 0);
    EXPECT_EQ(pixelsDiffering(read, smoothed), 0);

    SDL_SetWindowSize(window, 800, 600);
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    gfxPresent(); // the driver takes the window's new size at a swap
    drawOrientationProbe(redOverBlueTexture());
    markResolveTarget();
    gfxPresent();
    std::vector<uint8_t> resolved = resolveTargetPixels();
    int differing = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            if (rgbAt(resolved, x, y) != rgbAt(smoothed, x, y)) differing++;
    EXPECT_EQ(differing, 0) << "the scaled window did not get the smoothed picture";
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t p[4] = {};
    glReadPixels(101, 599 - 78, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], 0x00FF00u); // scaled, upright
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    closeDeviceWindow(window);
}

} // namespace
