// drawModel against the recording stand-in for the graphics layer: the state and the programs'
// constants at every draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/model.h"
#include "tests/support/recording_gfx.h"

namespace {

template <typename T> T* fake(uintptr_t n) {
    return reinterpret_cast<T*>(n);
}

class ModelPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetRecording();
        state.gfx.displayTexture = fake<GfxTexture>(0x100);
        state.gfx.previousIcon = fake<GfxTexture>(0x200);
        state.gfx.menuIcon = fake<GfxTexture>(0x300);
        state.gfx.playPauseIcon = fake<GfxTexture>(0x400);
        state.gfx.nextIcon = fake<GfxTexture>(0x500);
        state.gfx.modelShaders = {fake<GfxVertexProgram>(0x10), fake<GfxPixelProgram>(0x20)};
        state.gfx.mainProjection = matPerspectiveFovLH(75 * 3.14159265f / 180, 4.0f / 3, 1, 1024);
        // The names point into other buffers than the table's literals: compared by content.
        static const std::string names[] = {"0wheel",    "0next",    "0playpause", "0menu",
                                            "0previous", "0display", "body"};
        state.modelMeshes.clear();
        for (size_t i = 0; i < std::size(names); ++i)
            state.modelMeshes.push_back({fake<GfxMesh>(0x1000 + i), names[i].c_str()});
    }
    void TearDown() override { state.modelMeshes.clear(); }

    void drawAt(float t, int direction, float switchedAt) {
        state.clock.sceneTime = t;
        state.music.switchDirection = direction;
        state.music.songStartTime = switchedAt;
        drawModel();
    }
};

} // namespace

// The screen first, then the other parts in front of the body in list order, then the body.
TEST_F(ModelPassTest, DrawsEveryMeshScreenFirstWithItsTexture) {
    drawAt(2.5f, 0, 0);
    const size_t order[] = {5, 0, 1, 2, 3, 4, 6};
    GfxTexture* expected[] = {state.gfx.displayTexture,
                              nullptr,
                              state.gfx.nextIcon,
                              state.gfx.playPauseIcon,
                              state.gfx.menuIcon,
                              state.gfx.previousIcon,
                              nullptr};
    ASSERT_EQ(recordedDraws.size(), state.modelMeshes.size());
    for (size_t i = 0; i < recordedDraws.size(); ++i) {
        const RecordedDraw& d = recordedDraws[i];
        EXPECT_EQ(d.mesh, state.modelMeshes[order[i]].mesh) << i;
        EXPECT_EQ(d.subset, 0);
        EXPECT_EQ(d.state.texture, expected[i]) << i;
        EXPECT_EQ(d.pixelConstants.bools.at("enable_tex"), expected[i] != nullptr) << i;
        EXPECT_EQ(d.vertexConstants.floats.at("song_switch"), 0.0f) << i;
        EXPECT_EQ(d.state.magnification, GfxFilter::Linear);
        EXPECT_EQ(d.state.minification, GfxFilter::Linear);
        EXPECT_EQ(d.state.format, GfxVertexFormat::PositionNormalTex);
        EXPECT_EQ(d.state.vertexProgram, state.gfx.modelShaders.vertex);
        EXPECT_EQ(d.state.pixelProgram, state.gfx.modelShaders.pixel);
    }
    // The pass hands nothing to the driver by itself: the frame does, with the rest of stage B.
    EXPECT_EQ(std::count_if(recordedCalls.begin(), recordedCalls.end(),
                            [](const RecordedCall& c) { return c.kind == RecordedCall::EndScene; }),
              0);
    // Later passes draw with the fixed-function pipeline again.
    EXPECT_EQ(device.vertexProgram, nullptr);
    EXPECT_EQ(device.pixelProgram, nullptr);
}

TEST_F(ModelPassTest, SetsThePlacementAndTheProgramMatrices) {
    drawAt(7.25f, 0, 0);
    ModelPlacement placement = modelPlacement(7.25f);
    EXPECT_TRUE(sameMatrix(state.viewMatrix, placement.view));
    EXPECT_TRUE(sameMatrix(state.worldMatrix, placement.world));
    EXPECT_TRUE(sameMatrix(device.view, placement.view));
    EXPECT_TRUE(sameMatrix(device.world, placement.world));
    Mat4 worldView = matMultiply(placement.world, placement.view);
    const RecordedDraw& d = recordedDraws.front();
    EXPECT_TRUE(sameMatrix(d.vertexConstants.matrices.at("mWorldView"), worldView));
    EXPECT_TRUE(sameMatrix(d.vertexConstants.matrices.at("mWorldViewProj"),
                           matMultiply(worldView, state.gfx.mainProjection)));
}

TEST_F(ModelPassTest, OnlyTheButtonOfTheSwitchDirectionFlashesAndPlayPauseWhilePaused) {
    const struct {
        int direction;
        bool paused;
        size_t flashing; // index into modelMeshes, or none
    } cases[] = {{0, false, SIZE_MAX}, {+1, false, 1}, {-1, false, 4}, {0, true, 2}};
    for (const auto& c : cases) {
        resetRecording();
        state.music.paused = c.paused;
        // While paused the play/pause button stays at the flash's peak, whatever the time.
        drawAt(c.paused ? 25.0f : 10.0625f, c.direction, 10.0f);
        ASSERT_EQ(recordedDraws.size(), state.modelMeshes.size());
        for (size_t i = 0; i < recordedDraws.size(); ++i) {
            const RecordedDraw& d = recordedDraws[i];
            bool flashes = c.flashing < state.modelMeshes.size() &&
                           d.mesh == state.modelMeshes[c.flashing].mesh;
            EXPECT_EQ(d.vertexConstants.floats.at("song_switch"), flashes ? 1.0f : 0.0f)
                << c.direction << " " << i;
            // Twice the seconds since the switch: the peak of the tint.
            if (flashes) {
                EXPECT_EQ(d.vertexConstants.floats.at("switch_time"), 0.125f);
            }
        }
    }
    state.music.paused = false;
}
