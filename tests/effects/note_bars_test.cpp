#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "scene/state.h"
#include "tests/effects/test_support.h"

namespace {

struct Square {
    float cx, cy; // centre, mean of two opposite corners
    float w;      // half-width in x (the y half-height is 4/3 of it)
    Rgba colour;
};

// Reads square j back from noteSquares (records A, B, D, A, D, C).
Square square(int j) {
    const ColorVertex* r = state.effects.noteSquares + 6 * j;
    const ColorVertex &a = r[0], &d = r[2];
    const float cx = 0.5f * (a.x + d.x), cy = 0.5f * (a.y + d.y);
    const float dx = a.x - cx, dy = (a.y - cy) * 0.75f;
    return {cx, cy, std::sqrt((dx * dx + dy * dy) * 0.5f), channels(a.colour)};
}

class NoteBars : public ::testing::Test {
  protected:
    void SetUp() override { setTime(0.0f); }
    void TearDown() override { setTime(0.0f); }
    static void setTime(float t) {
        state.clock.sceneTime = t;
        for (auto& hit : state.music.noteHitTime)
            hit = 0.0f;
    }
    // The resting mix: three quarters of the base colour and one quarter of its complement.
    static uint32_t mixed(double m, double base) {
        return uint32_t(255.0 * (m * (1.0 - base) + (1.0 - m) * base));
    }
};

TEST_F(NoteBars, SquaresAtRestAtTimeZero) {
    updateNoteSquares();
    // Square 0: note 30 in the bottom row, no spin, w = h + 0.01 with h = 0.005.
    const ColorVertex* r = state.effects.noteSquares;
    const float x0 = 0.013114754f - 1.0f;
    EXPECT_NEAR(r[0].x, x0 - 0.015f, 1e-6);
    EXPECT_NEAR(r[0].y, -0.925f - 0.02f, 1e-6);
    EXPECT_NEAR(r[1].x, x0 - 0.015f, 1e-6);
    EXPECT_NEAR(r[1].y, -0.925f + 0.02f, 1e-6);
    EXPECT_NEAR(r[2].x, x0 + 0.015f, 1e-6);
    EXPECT_NEAR(r[2].y, -0.925f + 0.02f, 1e-6);
    EXPECT_NEAR(r[5].x, x0 + 0.015f, 1e-6);
    EXPECT_NEAR(r[5].y, -0.925f - 0.02f, 1e-6);
    EXPECT_EQ(r[3].x, r[0].x);
    EXPECT_EQ(r[4].y, r[2].y);

    // Square 60 shows the same note in the top row on the phase o = -1: it breathes to
    // 0.005 + 0.01 (sin(-8) + 1) and is turned by -8 radians.
    const Square top = square(60);
    EXPECT_NEAR(top.cx, x0, 1e-6);
    EXPECT_NEAR(top.cy, 0.925f, 1e-6);
    EXPECT_NEAR(top.w, 0.005 + 0.01 * (std::sin(-8.0) + 1.0), 1e-6);
    const ColorVertex& a = state.effects.noteSquares[6 * 60];
    EXPECT_NEAR(std::atan2((a.y - top.cy) * 0.75f, a.x - top.cx),
                std::atan2(-1.0, -1.0) + (-8.0 + 4 * 3.141592653589793), 1e-4);

    // Both rest at three quarters of the base colour, alpha 191.
    const double cr = std::fabs(std::sin(2.3)), cg = std::fabs(std::sin(3.5)),
                 cb = std::fabs(std::sin(6.7));
    const Rgba rest{191, mixed(0.25, cr), mixed(0.25, cg), mixed(0.25, cb)};
    EXPECT_EQ(square(0).colour, rest);
    EXPECT_EQ(top.colour, rest);
    for (int v = 0; v < 720; ++v)
        ASSERT_EQ(channels(state.effects.noteSquares[v].colour), rest) << v;
}

TEST_F(NoteBars, ColumnsAndRowsAlongTheEdges) {
    state.clock.sceneTime = 2.5f;
    updateNoteSquares();
    for (int k = 0; k < 60; ++k) {
        const double x0 = -0.98688525 + k * 0.033114754;
        EXPECT_NEAR(square(k).cx, x0, 1e-5) << k;
        EXPECT_NEAR(square(60 + k).cx, x0, 1e-5) << k;
        EXPECT_NEAR(square(k).cy, -0.925, 1e-6) << k;
        EXPECT_NEAR(square(60 + k).cy, 0.925, 1e-6) << k;
    }
    EXPECT_NEAR(square(59).cx, 0.96689, 1e-5);
    // Both triangles of every square are clockwise on the 4:3 screen.
    for (int j = 0; j < 120; ++j) {
        const ColorVertex* r = state.effects.noteSquares + 6 * j;
        EXPECT_LT(signedArea(r[0], r[1], r[2], 0.75f), 0.0f) << j;
        EXPECT_LT(signedArea(r[3], r[4], r[5], 0.75f), 0.0f) << j;
    }
}

TEST_F(NoteBars, HitSwellsItsSquaresTowardTheComplement) {
    const float t = 10.0f;
    state.clock.sceneTime = t;
    updateNoteSquares();
    const Square rest0 = square(0), rest60 = square(60), rest1 = square(1);

    // Note 30 an eighth of a second ago: h rises from 0.005 to about 0.0188.
    state.music.noteHitTime[30] = t - 0.125f;
    updateNoteSquares();
    const double h = (15.0 * 0.125 * std::exp(-1.0) + 0.25) * 0.02;
    EXPECT_NEAR(h, 0.0188, 1e-4);
    EXPECT_NEAR(square(0).w - rest0.w, h - 0.005, 1e-6);
    EXPECT_NEAR(square(60).w - rest60.w, h - 0.005, 1e-6);
    EXPECT_NEAR(square(0).cx, rest0.cx, 1e-6);
    EXPECT_FLOAT_EQ(square(1).w, rest1.w);
    EXPECT_EQ(square(1).colour, rest1.colour);

    const double cr = std::fabs(std::sin(0.24 * t + 2.3)), cg = std::fabs(std::sin(0.22 * t + 3.5)),
                 cb = std::fabs(std::sin(0.23 * t + 6.7));
    const Rgba hit{191, mixed(50 * h, cr), mixed(50 * h, cg), mixed(50 * h, cb)};
    for (int j : {0, 60}) {
        const Rgba c = square(j).colour;
        EXPECT_EQ(c.a, 191u);
        EXPECT_NEAR(c.r, hit.r, 1.0) << j;
        EXPECT_NEAR(c.g, hit.g, 1.0) << j;
        EXPECT_NEAR(c.b, hit.b, 1.0) << j;
    }
    EXPECT_EQ(rest1.colour, (Rgba{191, mixed(0.25, cr), mixed(0.25, cg), mixed(0.25, cb)}));
}

TEST_F(NoteBars, NotesOutsideTheBarsChangeNothing) {
    state.clock.sceneTime = 4.0f;
    updateNoteSquares();
    ColorVertex before[720];
    std::memcpy(before, state.effects.noteSquares, sizeof before);
    for (int note : {0, 29, 90, 119})
        state.music.noteHitTime[note] = 3.9f;
    updateNoteSquares();
    EXPECT_EQ(std::memcmp(before, state.effects.noteSquares, sizeof before), 0);
}

} // namespace
