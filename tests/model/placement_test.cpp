/*
 * Checks where the model stands and how it turns at given times, how strong the flash after a song
 * switch is, and which object names pick a texture. The placement tests compare the matrices from
 * modelPlacement with fixed positions, with the double-precision glide, or with composed
 * rotations. No test shares state with another or needs a graphics device.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/model.h"

namespace {

// Multiplies a row vector by the matrix, so row 3 is the translation. With w = 0 that row drops
// out, as directions need.
Vec3 transformed(Vec3 v, const Mat4& m, float w = 1) {
    float in[4] = {v.x, v.y, v.z, w}, out[3];
    for (int j = 0; j < 3; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
    return {out[0], out[1], out[2]};
}

void expectMatrixNear(const Mat4& a, const Mat4& b, float tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

// The glide parameter in double, straight from its definition.
double glide(double t) {
    double c = std::cos(0.3 * t), s = std::sin(0.3 * t);
    return 0.8 * (-2.0 / 3 * c - 1.0 / 3 * s * s * c) - 0.2 * s * s * s * s * c + 0.5;
}

} // namespace

TEST(ModelPlacement, StandsAtTheEndsOfItsGlide) {
    // At t = 0 the glide is 0.8 x (-2/3) + 0.5 = -0.0333, which puts x at 1.2 + 0.0167. At pi /
    // 0.3 the cosine is -1 and the glide 1.0333.
    const struct {
        float t;
        Vec3 position;
    } cases[] = {{0, {1.21667f, 0.03333f, 3.03333f}},
                 {float(M_PI / 0.3), {0.68333f, -1.03333f, 1.96667f}}};
    for (const auto& c : cases) {
        Mat4 view = modelPlacement(c.t).view;
        // Comparing the whole matrix also shows that the view holds no rotation at these times.
        expectMatrixNear(view, matTranslation(c.position.x, c.position.y, c.position.z), 2e-5f);
    }
}

TEST(ModelPlacement, GlidesWithTheParameterK) {
    for (float t : {0.7f, 3.0f, 5.5f, 12.25f, 40.0f}) {
        double k = glide(t);
        Mat4 view = modelPlacement(t).view;
        EXPECT_NEAR(view.m[3][0], 1.2 - 0.5 * k, 1e-5) << t;
        EXPECT_NEAR(view.m[3][1], -k, 1e-5) << t;
        EXPECT_NEAR(view.m[3][2], 3 - k, 1e-5) << t;
    }
}

TEST(ModelPlacement, TurnsTheFrontTowardsTheCamera) {
    // At T = 0: a half turn about y, then 0.2 about x, then 0.2 about z.
    Mat4 world = modelPlacement(0).world;
    Mat4 expected =
        matMultiply(matMultiply(matRotationY(3.1415927f), matRotationX(0.2f)), matRotationZ(0.2f));
    expectMatrixNear(world, expected, 1e-6f);
    // The player's front (+z) faces the camera, which looks along +z; up stays mostly up.
    Vec3 front = transformed({0, 0, 1}, world, 0), up = transformed({0, 1, 0}, world, 0);
    // The half turn takes +z to -z and the tilt leaves -cos 0.2 = -0.98; up keeps cos 0.2 squared,
    // 0.96.
    EXPECT_LT(front.z, -0.9f);
    EXPECT_GT(up.y, 0.9f);

    // Later the sway about y follows 0.5 sin T: at T = pi / 2 the turn is pi + 0.5.
    float t = float(M_PI / 2);
    // Here cos T is almost 0 while cos 0.2 T is still 0.95, so swapping the rates of the two tilts
    // would show.
    Mat4 later = modelPlacement(t).world;
    Mat4 sway = matMultiply(
        matMultiply(matRotationY(3.1415927f + 0.5f), matRotationX(float(0.2 * std::cos(t)))),
        matRotationZ(float(0.2 * std::cos(0.2 * t))));
    expectMatrixNear(later, sway, 1e-6f);
}

TEST(ModelPass, SwitchFlashPeaksAnEighthAfterTheSwitch) {
    // The expected values fit s x exp(-8 s), whose slope is zero at s = 1/8.
    const float peak = float(1 / (8 * std::exp(1.0)));
    EXPECT_NEAR(switchFlash(0.125f), peak, 1e-6);
    EXPECT_NEAR(switchFlash(0.125f), 0.046, 5e-4);
    EXPECT_LT(switchFlash(0.12f), switchFlash(0.125f));
    EXPECT_LT(switchFlash(0.13f), switchFlash(0.125f));
    EXPECT_EQ(switchFlash(0), 0);
    // A quarter second after the switch (sigma 0.5) it is down to 0.009.
    EXPECT_NEAR(switchFlash(0.5f), 0.5 * std::exp(-4.0), 1e-6);
    // The tint at the peak.
    float k = switchFlash(0.125f);
    EXPECT_NEAR(1 + 4 * k, 1.184, 1e-3);
    EXPECT_NEAR(1 - 2 * k, 0.908, 1e-3);
    EXPECT_NEAR(1 - 6 * k, 0.724, 1e-3);
}

TEST(ModelPass, ObjectNamesPickTexturesAndFlashes) {
    using G = DemoState::Graphics;
    const struct {
        const char* name;
        // A pointer to member names the field without a state object; null means that the name
        // picks no texture. Names must match exactly, including case and length.
        GfxTexture* G::*texture;
        int flash;
    } cases[] = {
        {"0display", &G::displayTexture, 0},
        {"0previous", &G::previousIcon, -1},
        {"0menu", &G::menuIcon, 0},
        {"0playpause", &G::playPauseIcon, 0},
        {"0next", &G::nextIcon, +1},
        {"0wheel", nullptr, 0},
        {"0Display", nullptr, 0},
        {"0display ", nullptr, 0},
        {"display", nullptr, 0},
        {"0nex", nullptr, 0},
        {"", nullptr, 0},
        {"0power", nullptr, 0},
    };
    for (const auto& c : cases) {
        ModelObjectLook look = modelObjectLook(c.name);
        EXPECT_EQ(look.texture, c.texture) << c.name;
        EXPECT_EQ(look.flashDirection, c.flash) << c.name;
    }
}
