// drawModel against a stand-in for the graphics layer that keeps the device's state and takes a
// snapshot of it at every draw.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "model/model.h"

namespace {

struct Device {
    Mat4 world{}, view{};
    GfxVertexProgram* vertexProgram = nullptr;
    GfxPixelProgram* pixelProgram = nullptr;
    std::map<std::string, Mat4> vertexMatrices;
    std::map<std::string, float> pixelFloats;
    std::map<std::string, bool> pixelBools;
    GfxTexture* texture = nullptr;
    GfxFilter magnification = GfxFilter::Point, minification = GfxFilter::Point;
    GfxVertexFormat format = GfxVertexFormat::PositionDiffuse;
};

struct Draw {
    Device device;
    GfxMesh* mesh;
    int subset;
};

Device device;
std::vector<Draw> draws;

template <typename T> T* fake(uintptr_t n) {
    return reinterpret_cast<T*>(n);
}

} // namespace

void gfxSetTransform(GfxTransform which, const Mat4& matrix) {
    if (which == GfxTransform::World) device.world = matrix;
    if (which == GfxTransform::View) device.view = matrix;
}
void gfxSetVertexProgram(GfxVertexProgram* program) {
    device.vertexProgram = program;
}
void gfxSetPixelProgram(GfxPixelProgram* program) {
    device.pixelProgram = program;
}
void gfxSetVertexMatrix(GfxVertexProgram*, const char* name, const Mat4& value) {
    device.vertexMatrices[name] = value;
}
void gfxSetPixelFloat(GfxPixelProgram*, const char* name, float value) {
    device.pixelFloats[name] = value;
}
void gfxSetPixelBool(GfxPixelProgram*, const char* name, bool value) {
    device.pixelBools[name] = value;
}
void gfxSetTexture(GfxTexture* texture) {
    device.texture = texture;
}
void gfxSetSamplerFilter(GfxFilter magnification, GfxFilter minification) {
    device.magnification = magnification;
    device.minification = minification;
}
void gfxSetVertexFormat(GfxVertexFormat format) {
    device.format = format;
}
void gfxDrawMeshSubset(GfxMesh* mesh, int subset) {
    draws.push_back({device, mesh, subset});
}

namespace {

class ModelPassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device = {};
        draws.clear();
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

bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(ModelPassTest, DrawsEveryMeshInOrderWithItsTexture) {
    drawAt(2.5f, 0, 0);
    GfxTexture* expected[] = {nullptr,
                              state.gfx.nextIcon,
                              state.gfx.playPauseIcon,
                              state.gfx.menuIcon,
                              state.gfx.previousIcon,
                              state.gfx.displayTexture,
                              nullptr};
    ASSERT_EQ(draws.size(), state.modelMeshes.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        EXPECT_EQ(d.mesh, state.modelMeshes[i].mesh);
        EXPECT_EQ(d.subset, 0);
        EXPECT_EQ(d.device.texture, expected[i]) << i;
        EXPECT_EQ(d.device.pixelBools.at("enable_tex"), expected[i] != nullptr) << i;
        EXPECT_EQ(d.device.pixelFloats.at("song_switch"), 0.0f) << i;
        EXPECT_EQ(d.device.magnification, GfxFilter::Linear);
        EXPECT_EQ(d.device.minification, GfxFilter::Linear);
        EXPECT_EQ(d.device.format, GfxVertexFormat::PositionNormalTex);
        EXPECT_EQ(d.device.vertexProgram, state.gfx.modelShaders.vertex);
        EXPECT_EQ(d.device.pixelProgram, state.gfx.modelShaders.pixel);
    }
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
    const Draw& d = draws.front();
    EXPECT_TRUE(sameMatrix(d.device.vertexMatrices.at("mWorldView"), worldView));
    EXPECT_TRUE(sameMatrix(d.device.vertexMatrices.at("mWorldViewProj"),
                           matMultiply(worldView, state.gfx.mainProjection)));
}

TEST_F(ModelPassTest, OnlyTheButtonOfTheSwitchDirectionFlashes) {
    const struct {
        int direction;
        size_t flashing; // index into modelMeshes, or none
    } cases[] = {{0, SIZE_MAX}, {+1, 1}, {-1, 4}};
    for (const auto& c : cases) {
        draws.clear();
        drawAt(10.0625f, c.direction, 10.0f);
        ASSERT_EQ(draws.size(), state.modelMeshes.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            const Device& d = draws[i].device;
            bool flashes = i == c.flashing;
            EXPECT_EQ(d.pixelFloats.at("song_switch"), flashes ? 1.0f : 0.0f)
                << c.direction << " " << i;
            // Twice the seconds since the switch: the peak of the tint.
            if (flashes) {
                EXPECT_EQ(d.pixelFloats.at("switch_time"), 0.125f);
            }
        }
    }
}
