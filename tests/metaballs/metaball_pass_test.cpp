// The metaball pass drawn headless into a 512 x 512 target, as stage A draws it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "metaballs/metaballs.h"
#include "platform/gfx/gfx.h"
#include "platform/png/png.h"
#include "scene/state.h"

namespace {

constexpr int size = 512;
constexpr float fieldOfView = 75.0f * 3.14159265f / 180.0f;

struct Pixel {
    int r, g, b;
};

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Pixel at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    bool lit(int x, int y) const {
        Pixel p = at(x, y);
        return p.r + p.g + p.b > 0;
    }
};

class MetaballPass : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error)) << error;
        gfxSetLighting(false);
        state.gfx.metaballShaders.vertex = gfxCreateVertexProgram(assetMetaballVertexShader, error);
        ASSERT_NE(state.gfx.metaballShaders.vertex, nullptr) << error;
        state.gfx.metaballShaders.pixel = gfxCreatePixelProgram(assetMetaballPixelShader, error);
        ASSERT_NE(state.gfx.metaballShaders.pixel, nullptr) << error;
        state.gfx.mainProjection = matPerspectiveFovLH(fieldOfView, 4.0f / 3.0f, 1.0f, 1024.0f);
        state.gfx.squareProjection = matPerspectiveFovLH(fieldOfView, 1.0f, 1.0f, 1024.0f);
        display = gfxCreateTexture(size, size, true);
        initMetaballs();
    }
    void TearDown() override { gfxDestroy(); }

    // One stage-A frame with only the metaball pass, at slot A2's transforms.
    Frame drawFrame(float sceneTime, float frameDelta, float accentTime) {
        state.clock.sceneTime = sceneTime;
        state.clock.frameDelta = frameDelta;
        state.music.accentTimeA = accentTime;
        gfxSetRenderTarget(gfxTextureSurface(display));
        gfxSetTransform(GfxTransform::Projection, state.gfx.squareProjection);
        gfxClear(0x00000000, 1.0f, 0);
        gfxBeginScene();
        state.viewMatrix = matTranslation(0, 0, 5);
        state.worldMatrix = matIdentity();
        gfxSetTransform(GfxTransform::View, state.viewMatrix);
        gfxSetTransform(GfxTransform::World, state.worldMatrix);
        drawMetaballs();
        gfxEndScene();
        Frame f;
        gfxReadTarget(gfxTextureSurface(display), f.rgba, f.width, f.height);
        return f;
    }

    // Writes the frame where METABALLS_FRAME_DIR asks, to be looked at.
    static void keep(const Frame& f, const char* name) {
        const char* dir = std::getenv("METABALLS_FRAME_DIR");
        if (!dir) return;
        std::string error;
        EXPECT_TRUE(pngWriteRgba(std::string(dir) + "/" + name, f.rgba.data(), uint32_t(f.width),
                                 uint32_t(f.height), error))
            << error;
    }

    GfxTexture* display = nullptr;
};

double frac(double v) {
    return v - std::floor(v);
}

// The pixel program's colour for a view-space unit normal, as 0..255 channels, or false when
// the normal lies too close to one of the pattern's thresholds to judge.
bool expectedColour(const double n[3], const Mat4& rot, double t, Pixel& out) {
    double q[3];
    for (int j = 0; j < 3; ++j)
        q[j] = n[0] * rot.m[0][j] + n[1] * rot.m[1][j] + n[2] * rot.m[2][j];
    auto nearEdge = [](double f, double threshold, double margin) {
        return std::fabs(f - threshold) < margin || f < margin || f > 1 - margin;
    };
    bool line[3];
    for (int j = 0; j < 3; ++j) {
        double f = frac(std::fabs(3 * q[j]));
        if (nearEdge(f, 0.08, 0.025)) return false;
        line[j] = f < 0.08;
    }
    const int lines = (line[0] || line[1] ? 1 : 0) + (line[2] ? 1 : 0);
    const double L[3] = {0.276, -0.276, -0.92};
    const double d = L[0] * n[0] + L[1] * n[1] + L[2] * n[2];
    const double diffuse = 0.5 * d + 0.2;
    const double r = L[2] - 2 * d * n[2];
    const double specular = std::pow(std::fmax(r, 0.0), 50.0);
    if (specular > 0.05) return false; // too sharp to judge against an interpolated normal
    const double base = diffuse + specular;
    double red = lines > 0 ? 2 * base : base, green = base, alpha = base;
    double dim = frac(std::fabs(12 * q[0] * q[1] * q[2]));
    if (nearEdge(dim, 0.08, 0.06)) return false;
    if (dim < 0.08) red *= 0.7, green *= 0.7, alpha *= 0.7;
    double a = 3 * (n[0] + n[1] + n[2]) + t;
    a = frac(a * 0.159154937 + 0.5) * 6.28318548 - 3.14159274;
    if (std::fabs(std::fabs(std::sin(a)) - 0.1) < 0.04) return false;
    double blue = std::fabs(std::sin(a)) < 0.1 ? 2 * alpha : alpha;
    auto channel = [](double v) { return int(255 * std::fmin(std::fmax(v, 0.0), 1.0)); };
    out = {channel(red), channel(green), channel(blue)};
    return true;
}

// At phase 0 the mesh is one sphere of radius sqrt(3.89) at (0, 0, 5) in view space: its outline
// is squeezed to 3/4 of its width by the 4:3 projection, and each pixel shows the pattern and
// light of the sphere's normal there. The phase does not move while frameDelta is 0.
TEST_F(MetaballPass, PhaseZeroSphereIsLitAndPatternedFromItsNormal) {
    const float t = 1.3f;
    Frame f = drawFrame(t, 0.0f, 0.0f);
    keep(f, "metaballs-sphere.png");
    ASSERT_EQ(f.width, size);

    // The outline, and the share of red lines, blue stripes and plain grey.
    int top = size, bottom = -1, left = size, right = -1, lines = 0, stripes = 0, grey = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (f.lit(x, y)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
                Pixel c = f.at(x, y);
                lines += c.r > c.g * 3 / 2;
                stripes += c.b > c.g * 3 / 2;
                grey += std::abs(c.r - c.g) < 4 && std::abs(c.b - c.g) < 4;
            }
    EXPECT_GT(lines, 3000);
    EXPECT_GT(stripes, 1000);
    EXPECT_GT(grey, 20000);
    const double radius = std::sqrt(3.89);
    const double yScale = 1 / std::tan(fieldOfView / 2);
    const double outline = yScale * radius / std::sqrt(25 - radius * radius) * size / 2;
    EXPECT_NEAR(bottom - top + 1, 2 * outline, 6);
    EXPECT_NEAR(right - left + 1, 2 * outline * 0.75, 6);
    EXPECT_NEAR((top + bottom) / 2.0, size / 2.0, 2);
    EXPECT_NEAR((left + right) / 2.0, size / 2.0, 2);

    const Mat4 rot = metaballPatternRotation(t);
    const Mat4& p = state.gfx.mainProjection;
    int compared = 0, wrong = 0;
    for (int y = 0; y < size; y += 2)
        for (int x = 0; x < size; x += 2) {
            // The view ray through the pixel centre (whole coordinates) and its hit on the sphere.
            double dx = (2.0 * x / size - 1) / p.m[0][0], dy = (1 - 2.0 * y / size) / p.m[1][1];
            double dd = dx * dx + dy * dy + 1, dc = 5;
            double disc = dc * dc - dd * (25 - radius * radius);
            if (disc <= 0) continue;
            double s = (dc - std::sqrt(disc)) / dd;
            double n[3] = {s * dx / radius, s * dy / radius, (s - 5) / radius};
            double facing = -(n[0] * dx + n[1] * dy + n[2]) / std::sqrt(dd);
            if (facing < 0.6) continue; // the rim, where the mesh's facets show
            Pixel want;
            if (!expectedColour(n, rot, t, want)) continue;
            Pixel got = f.at(x, y);
            ++compared;
            if (std::abs(got.r - want.r) > 10 || std::abs(got.g - want.g) > 10 ||
                std::abs(got.b - want.b) > 10) {
                if (++wrong <= 10)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << got.r << " " << got.g
                                  << " " << got.b << ", expected " << want.r << " " << want.g << " "
                                  << want.b;
            }
        }
    EXPECT_GT(compared, 2000);
    EXPECT_LE(wrong, compared / 500);
    RecordProperty("compared", compared);
    RecordProperty("wrong", wrong);
}

// Later frames: the phase moves the balls apart; the pass leaves the device as it found it:
// no programs (a quad draws in its vertex colour) and counter-clockwise triangles culled.
TEST_F(MetaballPass, BallsMoveAndThePassRestoresTheDevice) {
    Frame sphere = drawFrame(2.0f, 0.0f, 0.0f);
    Frame moved = drawFrame(4.0f, 2.0f, 0.0f); // phase 1.4
    keep(moved, "metaballs-moved.png");
    int differ = 0, lit = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            lit += moved.lit(x, y);
            differ += moved.lit(x, y) != sphere.lit(x, y);
        }
    EXPECT_GT(lit, 20000);
    EXPECT_GT(differ, 5000);
    EXPECT_FALSE(moved.lit(0, 0) || moved.lit(size - 1, size - 1));

    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    gfxSetRenderTarget(gfxTextureSurface(display));
    gfxBeginScene();
    drawMetaballs();
    for (GfxTransform which : {GfxTransform::World, GfxTransform::View, GfxTransform::Projection})
        gfxSetTransform(which, matIdentity());
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    const Vertex clockwise[4] = {{-1.0f, -1.0f, 0.5f, 0xFF00FF00},
                                 {-1.0f, -0.9f, 0.5f, 0xFF00FF00},
                                 {-0.9f, -0.9f, 0.5f, 0xFF00FF00},
                                 {-0.9f, -1.0f, 0.5f, 0xFF00FF00}};
    const Vertex counterClockwise[4] = {{0.9f, -1.0f, 0.5f, 0xFFFF0000},
                                        {1.0f, -1.0f, 0.5f, 0xFFFF0000},
                                        {1.0f, -0.9f, 0.5f, 0xFFFF0000},
                                        {0.9f, -0.9f, 0.5f, 0xFFFF0000}};
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, clockwise, sizeof(Vertex));
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, counterClockwise, sizeof(Vertex));
    gfxEndScene();
    Frame after;
    gfxReadTarget(gfxTextureSurface(display), after.rgba, after.width, after.height);
    Pixel quad = after.at(12, size - 12);
    EXPECT_EQ(quad.r, 0);
    EXPECT_EQ(quad.g, 255);
    EXPECT_EQ(quad.b, 0);
    EXPECT_FALSE(after.lit(size - 12, size - 12));
}

} // namespace
