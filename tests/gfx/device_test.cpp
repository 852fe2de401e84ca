// The device's conventions, each in a small scene whose picture would change if it were wrong.
#include <cmath>
#include <functional>

#include "tests/gfx/gfx_fixture.h"

namespace {

TEST_F(GfxTest, ClearFillsTheTargetAndReadsBackTopDown) {
    GfxTexture* t = target(16, 0x80402010);
    drawQuad(-1, 0, 1, 1, 0.5f, 0xFFFF0000); // clip y > 0: the upper half of the picture
    Picture p = read(t);
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 16);
    EXPECT_EQ(p.at(3, 3), 0xFFFF0000u);
    EXPECT_EQ(p.at(3, 12), 0x80402010u);
}

struct CullCase {
    GfxCull mode;
    bool clockwise;
    bool drawn;
};

TEST_F(GfxTest, CullingJudgesWindingAsSeenOnTheScreen) {
    const CullCase cases[] = {
        {GfxCull::CounterClockwise, true, true},
        {GfxCull::CounterClockwise, false, false},
        {GfxCull::Clockwise, true, false},
        {GfxCull::Clockwise, false, true},
        {GfxCull::None, true, true},
        {GfxCull::None, false, true},
    };
    for (const CullCase& c : cases) {
        GfxTexture* t = target(16);
        gfxSetCullMode(c.mode);
        drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFF00FF00, c.clockwise);
        // The same on the multisampled back buffer, whose path to the picture differs.
        gfxSetRenderTarget(gfxBackBuffer());
        gfxClear(0xFF000000, 1.0f, 0);
        drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFF00FF00, c.clockwise);
        gfxPresent();
        uint32_t expected = c.drawn ? 0xFF00FF00u : 0xFF000000u;
        EXPECT_EQ(read(t).at(8, 8), expected) << int(c.mode) << " clockwise " << c.clockwise;
        EXPECT_EQ(read(gfxBackBuffer()).at(512, 384), expected)
            << int(c.mode) << " clockwise " << c.clockwise;
    }
    // The default culls counter-clockwise triangles.
    gfxDestroy();
    std::string error;
    ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error));
    GfxTexture* t = target(16);
    drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFF00FF00, false);
    EXPECT_EQ(read(t).at(8, 8), 0xFF000000u);
}

// A picture drawn into a texture and shown through v = 0 at the top stays upright, and so does a
// picture that passes through the back buffer.
TEST_F(GfxTest, RenderedTextureShowsUpright) {
    GfxTexture* picture = target(32);
    drawQuad(-1, 0, 1, 1, 0.5f, 0xFFFF0000);  // top: red
    drawQuad(-1, -1, 0, 0, 0.5f, 0xFF0000FF); // bottom left: blue
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF000000, 1.0f, 0);
    gfxSetTexture(picture);
    drawTexturedQuad();
    gfxSetTexture(nullptr);
    gfxPresent();
    Picture p = read(gfxBackBuffer());
    ASSERT_EQ(p.width, 1024);
    ASSERT_EQ(p.height, 768);
    EXPECT_EQ(p.at(100, 100), 0xFFFF0000u);
    EXPECT_EQ(p.at(100, 700), 0xFF0000FFu);
    EXPECT_EQ(p.at(900, 700), 0xFF000000u);
}

// Direct3D 9 samples pixels at whole coordinates: an edge at 0.4 pixels leaves pixel 0 out, one
// at 2.4 takes pixel 2 in (GL's own rule would give pixels 0 and 1).
TEST_F(GfxTest, PixelCentresSitOnWholeCoordinates) {
    const int size = 16;
    auto clip = [&](float pixels) { return pixels / size * 2.0f - 1.0f; };
    GfxTexture* t = target(size);
    drawQuad(clip(0.4f), -clip(2.4f), clip(2.4f), -clip(0.4f), 0.5f, 0xFFFFFFFF);
    Picture p = read(t);
    for (int i = 0; i < 4; ++i) {
        bool inside = i == 1 || i == 2;
        EXPECT_EQ(p.at(i, 1), inside ? 0xFFFFFFFFu : 0xFF000000u) << "column " << i;
        EXPECT_EQ(p.at(1, i), inside ? 0xFFFFFFFFu : 0xFF000000u) << "row " << i;
    }
}

struct DepthCase {
    const char* name;
    bool test, writeFirst;
    uint32_t expected; // the near quad is green and drawn first, the far one red
};

TEST_F(GfxTest, DepthTestAndDepthWrites) {
    const DepthCase cases[] = {
        {"the near quad hides the far one", true, true, 0xFF00FF00},
        {"no test: the last quad wins", false, true, 0xFFFF0000},
        {"no depth written: the far quad passes", true, false, 0xFFFF0000},
    };
    for (const DepthCase& c : cases) {
        GfxTexture* t = target(16);
        gfxSetDepthTest(c.test);
        gfxSetDepthWrite(c.writeFirst);
        drawQuad(-1, -1, 1, 1, 0.2f, 0xFF00FF00);
        gfxSetDepthWrite(true);
        drawQuad(-1, -1, 1, 1, 0.8f, 0xFFFF0000);
        gfxSetDepthTest(true);
        EXPECT_EQ(read(t).at(8, 8), c.expected) << c.name;
    }
    // Clip z runs 0..1: z = 0 is drawn, z = 1.01 clipped, and 0.999 still passes "less or equal"
    // against the cleared 1.
    GfxTexture* t = target(16);
    drawQuad(-1, -1, 0, 1, 0.0f, 0xFF00FF00);
    drawQuad(0, -1, 1, 1, 1.01f, 0xFFFF0000);
    drawQuad(0, -1, 1, 0, 0.999f, 0xFF0000FF);
    Picture p = read(t);
    EXPECT_EQ(p.at(4, 8), 0xFF00FF00u);
    EXPECT_EQ(p.at(12, 4), 0xFF000000u);
    EXPECT_EQ(p.at(12, 12), 0xFF0000FFu);
}

// The mark: a quad drawn with Mark keeps a later OutsideMark draw off its samples, whatever the
// depth test says (here off) and whether or not the marking draw's colour is later overdrawn; a
// marking draw that fails the depth test marks nothing; a clear removes the mark; Off ignores it.
TEST_F(GfxTest, StencilMarkKeepsLaterDrawsOff) {
    GfxTexture* t = target(16);
    gfxSetStencil(GfxStencil::Mark);
    drawQuad(-1, -1, 0, 1, 0.5f, 0xFF00FF00); // left half, marked
    drawQuad(0, -1, 1, 0, 0.9f, 0xFF0000FF);  // bottom right, behind what follows
    gfxSetStencil(GfxStencil::Off);
    drawQuad(0, -1, 1, 1, 0.1f, 0xFFFFFFFF); // right half, in front
    gfxSetStencil(GfxStencil::Mark);
    drawQuad(0, 0, 1, 1, 0.95f, 0xFF00FFFF); // fails the depth test: marks nothing
    gfxSetStencil(GfxStencil::OutsideMark);
    gfxSetDepthTest(false);
    drawQuad(-1, -1, 1, 1, 0.0f, 0xFFFF0000); // everywhere unmarked
    gfxSetDepthTest(true);
    gfxSetStencil(GfxStencil::Off);
    Picture p = read(t);
    EXPECT_EQ(p.at(4, 4), 0xFF00FF00u);   // marked by the left quad
    EXPECT_EQ(p.at(12, 12), 0xFFFFFFFFu); // marked by the blue quad, then overdrawn: stays
    EXPECT_EQ(p.at(12, 4), 0xFFFF0000u);  // the failing quad left no mark

    // A clear takes the mark away.
    gfxSetStencil(GfxStencil::Mark);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFF00FF00);
    gfxClear(0xFF000000, 1.0f, 0);
    gfxSetStencil(GfxStencil::OutsideMark);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFF0000);
    gfxSetStencil(GfxStencil::Off);
    EXPECT_EQ(read(t).at(8, 8), 0xFFFF0000u);
}

// A diagonal edge on the back buffer resolves into as many intermediate shades as it has samples
// per pixel less one: 4 samples give three, 2 give one, 1 gives a hard edge. The count can change
// while the device lives (to at most the count asked for: llvmpipe makes 1 for 2, having no 2);
// the surface stays the same.
TEST_F(GfxTest, BackBufferResolvesItsSamples) {
    GfxSurface* backBuffer = gfxBackBuffer();
    EXPECT_EQ(gfxBackBufferSamples(), 4);
    for (int samples : {4, 2, 1, 4}) {
        int given = gfxSetBackBufferSamples(samples);
        ASSERT_EQ(given, gfxBackBufferSamples());
        ASSERT_LE(given, samples);
        if (samples != 2) {
            ASSERT_EQ(given, samples);
        }
        ASSERT_EQ(gfxBackBuffer(), backBuffer);
        gfxSetRenderTarget(gfxBackBuffer());
        gfxClear(0xFF000000, 1.0f, 0);
        ColorVertex v[3] = {
            {-1, -1, 0.5f, 0xFFFFFFFF}, {-1, 1, 0.5f, 0xFFFFFFFF}, {1, 0.9f, 0.5f, 0xFFFFFFFF}};
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
        gfxDrawUP(GfxPrimitive::TriangleList, 1, v, sizeof(ColorVertex));
        uint64_t before = gfxStats().presents;
        gfxPresent();
        EXPECT_EQ(gfxStats().presents, before + 1);
        Picture p = read(gfxBackBuffer());
        ASSERT_EQ(p.width, 1024);
        int partial = 0, full = 0;
        bool shades[256] = {};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                int r = p.red(x, y);
                if (r > 0 && r < 255) ++partial;
                if (r == 255) ++full;
                shades[r] = true;
                EXPECT_EQ(p.alpha(x, y), 255); // the back buffer has no alpha of its own
            }
        int levels = 0;
        for (int r = 1; r < 255; ++r)
            levels += shades[r];
        EXPECT_GT(full, 100000) << samples;
        EXPECT_EQ(levels, given - 1) << samples;
        if (given > 1) {
            EXPECT_GT(partial, 500) << samples; // about one per column on the edge
        }
    }
}

// Edge smoothing at one sample: a polygon's hard edge comes out in shades between its two colours,
// as with more samples, while texture detail of many levels, flat colour and every picture of
// more samples stay exactly as drawn.
TEST_F(GfxTest, EdgeSmoothingSoftensPolygonEdgesOnly) {
    GfxTexture* detail = gfxCreateTexture(64, 64, false);
    GfxLockedRect texels = gfxLockTexture(detail);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t level = 0x30 + 0x28 * uint32_t((x * 7 + y * 13) % 5);
            texels.texels[y * texels.pitch / 4 + x] = 0xFF000000 | level << 16 | level << 8 | level;
        }
    gfxUnlockTexture(detail);
    // Left half: the detail, a texel a pixel; right half: a white triangle's shallow edge.
    auto draw = [detail](int samples, bool smoothing) {
        gfxSetBackBufferSamples(samples);
        gfxSetEdgeSmoothing(smoothing);
        EXPECT_EQ(gfxEdgeSmoothing(), smoothing);
        gfxSetRenderTarget(gfxBackBuffer());
        gfxClear(0xFF000000, 1.0f, 0);
        gfxSetTexture(detail);
        TexVertex quad[4] = {{-1, 1 - 128 / 768.0f, 0, 0xFFFFFFFF, 0, 1},
                             {-1, 1, 0, 0xFFFFFFFF, 0, 0},
                             {-1 + 128 / 1024.0f, 1, 0, 0xFFFFFFFF, 1, 0},
                             {-1 + 128 / 1024.0f, 1 - 128 / 768.0f, 0, 0xFFFFFFFF, 1, 1}};
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(TexVertex));
        gfxSetTexture(nullptr);
        ColorVertex v[3] = {{0.1f, -1, 0.5f, 0xFFFFFFFF},
                            {0.1f, 0.5f, 0.5f, 0xFFFFFFFF},
                            {1, 0.3f, 0.5f, 0xFFFFFFFF}};
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
        gfxDrawUP(GfxPrimitive::TriangleList, 1, v, sizeof(ColorVertex));
        gfxPresent();
        return read(gfxBackBuffer());
    };
    auto region = [](const Picture& p, int x0, int y0, int x1, int y1) {
        std::vector<uint32_t> pixels;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                pixels.push_back(p.at(x, y));
        return pixels;
    };
    // Pixels in between black and white right of the detail, and how many shades they take.
    auto edgeShades = [](const Picture& p, int& levels) {
        bool shades[256] = {};
        int partial = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 600; x < p.width; ++x) {
                shades[p.red(x, y)] = true;
                partial += p.red(x, y) > 0 && p.red(x, y) < 255;
            }
        levels = 0;
        for (int r = 1; r < 255; ++r)
            levels += shades[r];
        return partial;
    };
    const Picture plain = draw(1, false), smoothed = draw(1, true);
    int levels = 0;
    EXPECT_EQ(edgeShades(plain, levels), 0);
    // The edges run over about 900 pixels' length: most of their pixels take a share.
    EXPECT_GT(edgeShades(smoothed, levels), 600) << "the edge was not smoothed";
    EXPECT_GE(levels, 3) << "a corner, a run and a lone pixel take different shares";
    EXPECT_EQ(region(smoothed, 2, 2, 62, 62), region(plain, 2, 2, 62, 62)) << "texture detail";
    EXPECT_EQ(region(smoothed, 200, 300, 400, 700), region(plain, 200, 300, 400, 700)) << "flat";
    EXPECT_EQ(region(smoothed, 600, 300, 700, 450), region(plain, 600, 300, 700, 450)) << "flat";
    EXPECT_EQ(region(smoothed, 700, 700, 1000, 760), region(plain, 700, 700, 1000, 760)) << "flat";
    const Picture four = draw(4, false), fourSmoothed = draw(4, true);
    EXPECT_EQ(four.rgba, fourSmoothed.rgba) << "more samples are not smoothed";
    // Along the shallow edge's long steps the shares follow the coverage four samples give.
    auto squaresToFour = [&four](const Picture& p) {
        double squares = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 600; x < p.width; ++x) {
                double d = double(p.red(x, y)) - double(four.red(x, y));
                squares += d * d;
            }
        return squares;
    };
    EXPECT_LT(squaresToFour(smoothed), 0.4 * squaresToFour(plain))
        << "plain " << squaresToFour(plain) << ", smoothed " << squaresToFour(smoothed);
    // Turned off again, one sample is the hard edge once more.
    EXPECT_EQ(draw(1, false).rgba, plain.rgba);
}

// A presented frame is what a read-back sees; drawing after it changes nothing until the next.
TEST_F(GfxTest, ReadBackOfTheBackBufferShowsTheLastPresent) {
    gfxSetRenderTarget(gfxBackBuffer());
    gfxClear(0xFF00FF00, 1.0f, 0);
    gfxPresent();
    gfxClear(0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(read(gfxBackBuffer()).at(5, 5), 0xFF00FF00u);
    gfxPresent();
    EXPECT_EQ(read(gfxBackBuffer()).at(5, 5), 0xFFFF0000u);
}

// A present made later shows the picture as it was when it was asked for, whatever comes before
// it is made: drawing elsewhere, or the back buffer set, cleared or drawn on anew.
TEST_F(GfxTest, LaterPresentShowsThePictureAsAskedFor) {
    const struct {
        const char* what;
        std::function<void()> after;
    } cases[] = {
        {"nothing", [] {}},
        {"another target drawn", [this] { target(16, 0xFF0000FF); }},
        {"the back buffer set and cleared",
         [] {
             gfxSetRenderTarget(gfxBackBuffer());
             gfxClear(0xFFFF0000, 1.0f, 0);
         }},
        {"a quad drawn on the back buffer",
         [] {
             identityTransforms();
             drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFF0000);
         }},
    };
    for (const auto& c : cases) {
        gfxSetRenderTarget(gfxBackBuffer());
        gfxClear(0xFF00FF00, 1.0f, 0);
        const uint64_t presents = gfxStats().presents;
        gfxPresentLater();
        EXPECT_EQ(gfxStats().presents, presents + 1) << c.what;
        c.after();
        EXPECT_EQ(read(gfxBackBuffer()).at(5, 5), 0xFF00FF00u) << c.what;
    }
    // The back buffer drawn red after it: the next present shows that.
    gfxPresentLater();
    gfxCompletePresent();
    EXPECT_EQ(read(gfxBackBuffer()).at(5, 5), 0xFFFF0000u);
}

} // namespace
