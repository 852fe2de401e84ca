// Merging of consecutive draws, and meshes.
#include <cmath>
#include <limits>

#include "platform/gfx/device.h"
#include "tests/gfx/gfx_fixture.h"

namespace {

// Glyph-like draws: states toggled around each, a new world matrix each, overlapping translucent
// quads. They become one GL draw, and the blend of the overlaps is that of drawing one by one.
TEST_F(GfxTest, ConsecutiveDrawsMergeWithTheSamePicture) {
    GfxTexture* white = gfxCreateTexture(1, 1, false);
    gfxLockTexture(white).texels[0] = 0x80FFFFFF;
    gfxUnlockTexture(white);
    GfxTexture* t = target(64);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
    GfxStats before = gfxStats();
    for (int i = 0; i < 4; ++i) {
        gfxSetTransform(GfxTransform::World, matTranslation(0.25f * float(i), 0, 0));
        gfxSetCullMode(GfxCull::None);
        gfxSetAlphaBlend(true);
        gfxSetTexture(white);
        drawTexturedQuad(0xFFFF0000); // red at the texture's alpha, 128
        gfxSetTexture(nullptr);
        gfxSetAlphaBlend(false);
        gfxSetCullMode(GfxCull::CounterClockwise);
    }
    Picture p = read(t);
    GfxStats after = gfxStats();
    EXPECT_EQ(after.draws - before.draws, 4u);
    EXPECT_EQ(after.glDraws - before.glDraws, 1u);
    // Column band k (of 8) is covered by min(k + 1, 4) quads.
    for (int k = 0; k < 8; ++k) {
        int layers = std::min(k + 1, 4);
        double red = 255.0 * (1.0 - std::pow(1.0 - 128.0 / 255.0, layers));
        EXPECT_NEAR(p.red(k * 8 + 4, 32), red, 2.0) << "band " << k;
    }
}

// Star-like draws with fog and a world matrix each merge too; a state that changes the picture
// splits the batch.
TEST_F(GfxTest, DrawsSplitWhereTheStatesDiffer) {
    GfxTexture* t = target(32);
    gfxSetTransform(GfxTransform::Projection, matPerspectiveFovLH(1.5707964f, 1, 0.5f, 100));
    gfxSetFog(true);
    gfxSetFogExp2(0.3f);
    GfxStats before = gfxStats();
    for (int i = 0; i < 10; ++i) {
        gfxSetTransform(GfxTransform::World, matTranslation(0, 0, 1.0f + float(i)));
        drawQuad(-0.2f, -0.2f, 0.2f, 0.2f, 0, 0xFFFFFFFF);
    }
    gfxSetFog(false);
    drawQuad(-0.2f, -0.2f, 0.2f, 0.2f, 0, 0xFFFFFFFF);
    gfxSetDepthTest(false);
    drawQuad(-0.2f, -0.2f, 0.2f, 0.2f, 0, 0xFFFFFFFF);
    gfxSetDepthTest(true);
    gfxFinish();
    EXPECT_EQ(gfxStats().glDraws - before.glDraws, 3u);
    EXPECT_GT(read(t).red(16, 16), 200); // the nearest star, at depth 1, fogged a little
}

// 100 translucent quads reaching past the target's left edge (so that the driver clips them),
// each one column further right: a batch of 600 vertices, more than one GL draw takes. The pieces
// give the picture of drawing the quads one by one, every layer once and in order.
TEST_F(GfxTest, ALargeBatchIsDrawnInPiecesWithTheSamePicture) {
    auto drawLayers = [this](bool merging, uint64_t& glDraws) {
        GfxTexture* t = target(128);
        gfxSetAlphaBlend(true);
        gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
        gfxDevice.merging = merging;
        GfxStats before = gfxStats();
        for (int i = 0; i < 100; ++i) {
            const uint32_t colour = 0x30000000u | uint32_t(i * 2) << 16 | uint32_t(255 - i);
            drawQuad(-1.5f, -1, -0.9f + float(i) * (1.5f / 100), 1, 0, colour);
        }
        Picture p = read(t);
        glDraws = gfxStats().glDraws - before.glDraws;
        gfxDevice.merging = true;
        gfxSetAlphaBlend(false);
        return p;
    };
    uint64_t mergedDraws = 0, singleDraws = 0;
    Picture merged = drawLayers(true, mergedDraws);
    Picture single = drawLayers(false, singleDraws);
    EXPECT_EQ(singleDraws, 100u);
    EXPECT_EQ(mergedDraws, 2u); // 480 vertices, then 120
    EXPECT_TRUE(merged.rgba == single.rgba);
    EXPECT_NE(merged.at(4, 64), merged.at(120, 64)); // the layers differ across the target
}

// Thousands of one-pixel quads of their own colours, each its own draw, write the vertex stream
// past its end: writing starts over in the same storage, and every quad keeps its colour.
TEST_F(GfxTest, TheVertexStreamStartsOverWhenFull) {
    constexpr int side = 128;
    GfxTexture* t = target(side);
    gfxDevice.merging = false;
    const size_t capacity = std::max(gfxDevice.vertexStream.capacity, size_t(1) << 20);
    const size_t quadBytes = 6 * sizeof(StreamVertex);
    const int quads = int(capacity / quadBytes) + 8 * side; // wraps once, 8 rows before the end
    ASSERT_LE(quads, side * side);
    auto colourOf = [](int i) { return 0xFF000000u | uint32_t(i) * 2654435761u >> 8; };
    int restarts = 0;
    for (int i = 0; i < quads; ++i) {
        const float x = -1 + 2.0f * float(i % side) / side, y = 1 - 2.0f * float(i / side) / side;
        const size_t head = gfxDevice.vertexStream.head;
        drawQuad(x, y - 2.0f / side, x + 2.0f / side, y, 0, colourOf(i));
        restarts += gfxDevice.vertexStream.head < head;
    }
    gfxDevice.merging = true;
    EXPECT_EQ(gfxDevice.vertexStream.capacity, capacity); // no new storage
    EXPECT_EQ(restarts, 1);
    Picture p = read(t);
    int wrong = 0;
    for (int i = 0; i < quads; ++i)
        wrong += p.at(i % side, i / side) != (colourOf(i) & 0xFFFFFFFFu);
    EXPECT_EQ(wrong, 0);
}

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

GfxMesh* quadMesh(float x0, float y0, float x1, float y1, uint16_t lastIndex) {
    GfxMesh* mesh = gfxCreateMesh(2, 4);
    MeshVertex* v = static_cast<MeshVertex*>(gfxLockMeshVertices(mesh));
    v[0] = {x0, y0, 0.5f, 0, 0, 1, 0, 1};
    v[1] = {x0, y1, 0.5f, 0, 0, 1, 0, 0};
    v[2] = {x1, y1, 0.5f, 0, 0, 1, 1, 0};
    v[3] = {x1, y0, 0.5f, 0, 0, 1, 1, 1};
    gfxUnlockMeshVertices(mesh);
    uint16_t* i = gfxLockMeshIndices(mesh);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, lastIndex};
    std::copy(indices, indices + 6, i);
    gfxUnlockMeshIndices(mesh);
    return mesh;
}

// Meshes draw with the current world transform and texture, or with programs that read their
// normals; a mesh whose index points past its vertices draws nothing.
TEST_F(GfxTest, MeshesDrawTheirSubset) {
    GfxTexture* blue = gfxCreateTexture(1, 1, false);
    gfxLockTexture(blue).texels[0] = 0xFF0000FF;
    gfxUnlockTexture(blue);
    GfxMesh* mesh = quadMesh(-1, -1, 0, 0, 3);
    GfxTexture* t = target(16);
    gfxSetTransform(GfxTransform::World, matTranslation(1, 1, 0)); // to the upper right
    gfxSetTexture(blue);
    gfxSetVertexFormat(GfxVertexFormat::PositionNormalTex);
    gfxDrawMeshSubset(mesh, 0);
    gfxSetTexture(nullptr);
    gfxSetTransform(GfxTransform::World, matIdentity());

    std::string error;
    GfxVertexProgram* vertex = gfxCreateVertexProgram(
        "layout(location = 0) in vec3 position; layout(location = 1) in vec3 normal;\n"
        "out vec3 n; void main() { gl_Position = vec4(position, 1.0); n = normal; }",
        error);
    GfxPixelProgram* pixel = gfxCreatePixelProgram(
        "in vec3 n; out vec4 c; void main() { c = vec4(n.z, n.z, 0.0, 1.0); }", error);
    ASSERT_TRUE(vertex && pixel) << error;
    gfxSetVertexProgram(vertex);
    gfxSetPixelProgram(pixel);
    gfxDrawMeshSubset(mesh, 0); // lower left, yellow from the normals
    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);

    GfxMesh* broken = quadMesh(0, -1, 1, 0, 9);
    gfxDrawMeshSubset(broken, 0);
    Picture p = read(t);
    EXPECT_EQ(p.at(12, 4), 0xFF0000FFu);
    EXPECT_EQ(p.at(4, 12), 0xFFFFFF00u);
    EXPECT_EQ(p.at(4, 4), 0xFF000000u);
    EXPECT_EQ(p.at(12, 12), 0xFF000000u);
}

} // namespace

TEST_F(GfxTest, VertexCheckCountsNonFinitePositionsOnlyWhenOn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ColorVertex quad[4] = {{-1, -1, 0, 0xFFFFFFFF},
                                 {nan, 1, 0, 0xFFFFFFFF},
                                 {1, inf, 0, 0xFFFFFFFF},
                                 {1, -1, 0, 0xFFFFFFFF}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    gfxSetRenderTarget(gfxBackBuffer());
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(ColorVertex));
    EXPECT_EQ(gfxStats().nonFiniteVertices, 0u);
    gfxCheckVertices(true);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(ColorVertex));
    EXPECT_EQ(gfxStats().nonFiniteVertices, 2u);
    gfxDrawIndexedUP(GfxPrimitive::TriangleList, 0, 4, 2, indices, quad, sizeof(ColorVertex));
    EXPECT_EQ(gfxStats().nonFiniteVertices, 4u);
    gfxCheckVertices(false);
}
