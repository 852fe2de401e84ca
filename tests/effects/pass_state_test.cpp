// Each pass against the recording device: the states its draws are made in, what it draws, and
// the standing state it leaves behind.
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "scene/state.h"
#include "tests/effects/test_support.h"
#include "tests/support/recording_gfx.h"

namespace {

// Only the addresses of these two matter: they give two distinct, non-null texture pointers, so a
// test can tell which texture a draw had bound. No texture lies behind them, so they must not be
// dereferenced as one.
int glowStandIn, logoStandIn;
GfxTexture* const glow = reinterpret_cast<GfxTexture*>(&glowStandIn);
GfxTexture* const logo = reinterpret_cast<GfxTexture*>(&logoStandIn);

// Puts the global scene state and the recording device into a known condition before each test. A
// test then runs a pass and reads recordedDraws for the state each draw was made in, and device
// for what the pass left behind.
class PassState : public ::testing::Test {
  protected:
    // The projection and the caller's matrices must be set before enterPass, which copies them
    // into the device. The two init calls come after it and must record no draws, because the
    // tests count draws from here.
    void SetUp() override {
        state.gfx.mainProjection = matPerspectiveFovLH(1.3089969f, 1.3333334f, 1.0f, 1024.0f);
        state.gfx.glowTexture = glow;
        state.gfx.logoTexture = logo;
        // The tests work out their expected vertices with the same literal 3.25f, so a change here
        // has to be made there too.
        state.clock.sceneTime = 3.25f;
        for (auto& hit : state.music.noteHitTime)
            hit = 0.0f;
        state.music.accentTimeB = 0.0f;
        // Neither matrix is the identity, and they differ from each other, so a pass that resets
        // or swaps them is noticed.
        callerView = matTranslation(0.0f, 0.0f, 1.0f);
        callerWorld = matRotationZ(0.5f);
        enterPass();
        initRayFan();
        initStarMesh();
    }
    void TearDown() override {
        // Drops the two made-up texture pointers from the global state, so that no later test can
        // pick them up.
        state.gfx = {};
        state.clock.sceneTime = 0.0f;
    }

    // The state every pass may assume at entry (and must leave): depth test and writes on,
    // blending off with source alpha / one minus source alpha, fog off, no point sprites, no
    // texture; the caller's transforms.
    void enterPass() {
        // The reset has to come first, or it could undo the fields set below. It must also empty
        // recordedDraws, since some tests call enterPass again half-way and then expect a count
        // that starts from zero.
        resetRecording();
        device.source = GfxBlend::SourceAlpha;
        device.destination = GfxBlend::InverseSourceAlpha;
        // None of the draws checked here uses this format, so a pass that fails to set its own
        // shows up in expectDraw.
        device.format = GfxVertexFormat::PositionNormalTex;
        device.projection = state.gfx.mainProjection;
        device.view = callerView;
        device.world = callerWorld;
    }

    // View and world are left out because the passes differ there: some leave the identity behind,
    // others the caller's matrices. The calling test checks those itself.
    static void expectStandingState(const char* pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(device.depthTest);
        EXPECT_TRUE(device.depthWrite);
        EXPECT_FALSE(device.alphaBlend);
        EXPECT_EQ(device.source, GfxBlend::SourceAlpha);
        EXPECT_EQ(device.destination, GfxBlend::InverseSourceAlpha);
        EXPECT_FALSE(device.fog);
        EXPECT_FALSE(device.pointSprites);
        EXPECT_EQ(device.texture, nullptr);
        EXPECT_TRUE(sameMatrix(device.projection, state.gfx.mainProjection));
    }

    Mat4 callerView, callerWorld;
};

TEST_F(PassState, EveryPassLeavesTheStandingState) {
    const struct {
        const char* name;
        std::function<void()> pass;
        bool clipSpace; // sets view and world to identity for good
    } passes[] = {
        {"ray fan", drawRayFan, false},
        {"star tunnel", drawStarTunnel, false},
        {"gradient", drawBackgroundGradient, true},
        {"logo", drawLogo, true},
        {"note bars", [] { updateNoteSquares(), drawNoteBars(); }, true},
        {"fade", [] { drawFade(0.5f); }, true},
        {"highlight", [] { drawColorRect(-0.5f, 0.5f, 0.5f, 0.4f, 0x80FF0000); }, false},
        {"sparkles", drawSparkles, false},
    };
    for (const auto& p : passes) {
        // Each pass starts from a fresh entry state, so that what one leaves behind can neither
        // fail nor hide a fault in the next.
        enterPass();
        p.pass();
        expectStandingState(p.name);
        // A pass that did nothing would also leave the standing state untouched, so it must have
        // drawn something.
        EXPECT_FALSE(recordedDraws.empty()) << p.name;
        // The star tunnel gets neither check: it sets a world matrix for each star and does not
        // put the caller's back.
        if (p.clipSpace) {
            EXPECT_TRUE(sameMatrix(device.view, matIdentity())) << p.name;
            EXPECT_TRUE(sameMatrix(device.world, matIdentity())) << p.name;
        } else if (std::strcmp(p.name, "star tunnel") != 0) {
            EXPECT_TRUE(sameMatrix(device.view, callerView)) << p.name;
            EXPECT_TRUE(sameMatrix(device.world, callerWorld)) << p.name;
        }
    }
}

void expectDraw(const RecordedDraw& draw, GfxPrimitive primitive, int primitiveCount,
                GfxVertexFormat format = GfxVertexFormat::PositionDiffuse) {
    EXPECT_EQ(draw.primitive, primitive);
    EXPECT_EQ(draw.primitiveCount, primitiveCount);
    EXPECT_EQ(draw.state.format, format);
    // Three floats and a packed colour take 12 + 4 = 16 bytes; two texture coordinates add 8 for
    // 24. Any format other than PositionDiffuse is taken to be the 24-byte one.
    EXPECT_EQ(draw.stride, format == GfxVertexFormat::PositionDiffuse ? 16 : 24);
}

// The draw's first four vertices sit at the corners (x, y, 0) with one colour.
void expectQuad(const RecordedDraw& draw, const float corners[4][2], uint32_t colour) {
    const std::vector<ColorVertex> v = draw.vertices<ColorVertex>();
    // Stops before the loop can index past a short vertex list. A failed ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_GE(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_EQ(v[i].y, corners[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(v[i].colour, colour) << i;
    }
}

void expectClipSpaceDraw(const RecordedDraw& draw) {
    const Mat4 identity = matIdentity();
    EXPECT_TRUE(sameMatrix(draw.state.projection, identity));
    EXPECT_TRUE(sameMatrix(draw.state.view, identity));
    EXPECT_TRUE(sameMatrix(draw.state.world, identity));
    EXPECT_FALSE(draw.state.depthTest);
    EXPECT_FALSE(draw.state.fog);
}

TEST_F(PassState, RayFanDrawsWithTheCallersTransformsAndNoDepthTest) {
    uint32_t odd = 0, even = 0;
    rayFanColors(0.0f, odd, even);
    setRayFanColors(odd, even);
    drawRayFan();
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& d = recordedDraws[0];
    // A fan of 63 triangles takes 65 vertices: the shared centre and 64 around the rim.
    expectDraw(d, GfxPrimitive::TriangleFan, 63);
    EXPECT_FALSE(d.state.depthTest);
    EXPECT_FALSE(d.state.alphaBlend);
    EXPECT_TRUE(sameMatrix(d.state.world, callerWorld));
    EXPECT_EQ(std::memcmp(d.bytes.data(), state.effects.rayFan, sizeof state.effects.rayFan), 0);
    // The rim vertices go in pairs, one pair to a wedge: 1 and 2 belong to wedge 0, 3 and 4 to
    // wedge 1, hence the change of colour between these two.
    EXPECT_EQ(d.vertices<ColorVertex>()[1].colour, even);
    EXPECT_EQ(d.vertices<ColorVertex>()[3].colour, odd);
}

TEST_F(PassState, StarsAreDrawnOneByOneInFog) {
    // A quarter of a second before the scene time, and not the zero from SetUp, so the placement
    // check below also covers the accent time being passed on.
    state.music.accentTimeB = 3.0f;
    drawStarTunnel();
    ASSERT_EQ(recordedDraws.size(), 256u);
    // Draw i must be star i, so this fixes the drawing order as well as the content.
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const RecordedDraw& d = recordedDraws[i];
        // Ten separate triangles make 30 vertices. Indices 1, 4 and 28 below are the middle
        // vertices of the first, second and last triangle.
        expectDraw(d, GfxPrimitive::TriangleList, 10);
        EXPECT_FALSE(d.state.depthTest);
        EXPECT_FALSE(d.state.alphaBlend);
        EXPECT_TRUE(d.state.fog);
        EXPECT_EQ(d.state.fogDensity, 0.3f);
        EXPECT_TRUE(sameMatrix(d.state.view, callerView));
        EXPECT_TRUE(sameMatrix(d.state.world, starPlacement(i, 3.25f, 3.0f).world));
        const StarColors c = starColors(i, 3.25f);
        const std::vector<ColorVertex> v = d.vertices<ColorVertex>();
        EXPECT_EQ(v[0].colour, c.centre);
        EXPECT_EQ(v[1].colour, c.inner);
        EXPECT_EQ(v[4].colour, c.tip);
        EXPECT_EQ(v[28].colour, c.tip);
    }
}

TEST_F(PassState, GradientAndLogoDrawInClipSpace) {
    drawBackgroundGradient();
    ASSERT_EQ(recordedDraws.size(), 1u);
    {
        // The block ends this reference's life before enterPass empties the list it points into.
        const RecordedDraw& d = recordedDraws[0];
        expectClipSpaceDraw(d);
        EXPECT_FALSE(d.state.alphaBlend);
        EXPECT_EQ(d.state.texture, nullptr);
        expectDraw(d, GfxPrimitive::TriangleFan, 2);
        ColorVertex quad[4];
        backgroundGradientQuad(3.25f, quad);
        // A bitwise comparison with a quad built afresh for the same time, which shows that the
        // pass takes its time from sceneTime and alters nothing on the way. The primitive count is
        // checked first.
        EXPECT_EQ(std::memcmp(d.bytes.data(), quad, sizeof quad), 0);
    }

    enterPass();
    drawLogo();
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& d = recordedDraws[0];
    expectClipSpaceDraw(d);
    EXPECT_TRUE(d.state.alphaBlend);
    EXPECT_EQ(d.state.source, GfxBlend::SourceAlpha);
    EXPECT_EQ(d.state.destination, GfxBlend::InverseSourceAlpha);
    EXPECT_EQ(d.state.texture, logo);
    expectDraw(d, GfxPrimitive::TriangleFan, 2, GfxVertexFormat::PositionDiffuseTex);
    GlyphVertex quad[4];
    logoQuad(3.25f, quad);
    EXPECT_EQ(std::memcmp(d.bytes.data(), quad, sizeof quad), 0);
}

TEST_F(PassState, NoteBarsDrawStripsThenSquares) {
    // Has to run before drawNoteBars, which sends the noteSquares array just as this call leaves
    // it.
    updateNoteSquares();
    drawNoteBars();
    ASSERT_EQ(recordedDraws.size(), 3u);
    // The upper strip is the lower one turned by half a circle, starting at its upper-right
    // corner. A plain mirror image in y would have reversed the winding.
    const float strips[2][4][2] = {{{-1, -1}, {-1, -0.85f}, {1, -0.85f}, {1, -1}},
                                   {{1, 1}, {1, 0.85f}, {-1, 0.85f}, {-1, 1}}};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const RecordedDraw& d = recordedDraws[s];
        expectClipSpaceDraw(d);
        EXPECT_TRUE(d.state.alphaBlend);
        expectDraw(d, GfxPrimitive::TriangleFan, 2);
        expectQuad(d, strips[s], 0x88FFFFFF);
        const std::vector<ColorVertex> v = d.vertices<ColorVertex>();
        EXPECT_LT(signedArea(v[0], v[1], v[2]), 0.0f);
    }
    // The squares come last so that they blend over the strips. 120 squares of two triangles each
    // make 240 triangles, or 720 vertices.
    const RecordedDraw& squares = recordedDraws[2];
    expectClipSpaceDraw(squares);
    EXPECT_TRUE(squares.state.alphaBlend);
    expectDraw(squares, GfxPrimitive::TriangleList, 240);
    EXPECT_EQ(std::memcmp(squares.bytes.data(), state.effects.noteSquares,
                          sizeof state.effects.noteSquares),
              0);
}

TEST_F(PassState, FadeCoversTheScreenAndHighlightKeepsTheCallersSpace) {
    drawFade(1.0f);
    ASSERT_EQ(recordedDraws.size(), 1u);
    {
        const RecordedDraw& d = recordedDraws[0];
        expectClipSpaceDraw(d);
        EXPECT_TRUE(d.state.alphaBlend);
        expectDraw(d, GfxPrimitive::TriangleFan, 2);
        // The quad reaches 0.1 past each clip edge, about 51 pixels across on a 1024-wide target.
        // Edges at exactly -1 would run through the centres of the outermost pixels and cover them
        // only in part.
        const float corners[4][2] = {{-1.1f, -1.1f}, {-1.1f, 1.1f}, {1.1f, 1.1f}, {1.1f, -1.1f}};
        expectQuad(d, corners, 0xFF000000);
    }

    enterPass();
    // Must follow enterPass, after which the depth test is on again.
    device.depthTest = false; // the song list draws with the depth test off
    drawColorRect(-0.5f, 0.5f, 0.25f, 0.4f, 0x80FF0000);
    EXPECT_FALSE(device.depthTest) << "the depth test is the caller's";
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& d = recordedDraws[0];
    expectDraw(d, GfxPrimitive::TriangleFan, 2);
    EXPECT_TRUE(d.state.alphaBlend);
    EXPECT_TRUE(sameMatrix(d.state.projection, state.gfx.mainProjection));
    EXPECT_TRUE(sameMatrix(d.state.view, callerView));
    EXPECT_TRUE(sameMatrix(d.state.world, callerWorld));
    // The arguments are left, top, right, bottom, while the vertices start at the bottom left:
    // (left, bottom), (left, top), (right, top), (right, bottom). Passing the top edge below the
    // bottom one would turn the winding round.
    const float corners[4][2] = {{-0.5f, 0.4f}, {-0.5f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.4f}};
    expectQuad(d, corners, 0x80FF0000);
    const std::vector<ColorVertex> v = d.vertices<ColorVertex>();
    EXPECT_LT(signedArea(v[0], v[1], v[2]), 0.0f) << "top edge first is clockwise";
}

TEST_F(PassState, SparklesAreAdditiveScaledSpritesWithoutDepthWrites) {
    drawSparkles();
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& d = recordedDraws[0];
    expectDraw(d, GfxPrimitive::PointList, 256);
    EXPECT_EQ(d.state.texture, glow);
    EXPECT_TRUE(d.state.depthTest);
    // With the depth test on but writes off, nearer geometry hides the sprites while they never
    // hide one another. As the blend only adds, their order does not matter either.
    EXPECT_FALSE(d.state.depthWrite);
    EXPECT_TRUE(d.state.alphaBlend);
    EXPECT_EQ(d.state.source, GfxBlend::SourceAlpha);
    EXPECT_EQ(d.state.destination, GfxBlend::One);
    EXPECT_TRUE(d.state.pointSprites);
    EXPECT_TRUE(d.state.pointScale);
    EXPECT_EQ(d.state.pointScaleA, 0.0f);
    EXPECT_EQ(d.state.pointScaleB, 0.0f);
    // With A and B at zero and C at one, the size on screen falls off as one over the distance: on
    // a 768-pixel-high target a size of 0.1 gives 7.68 pixels at distance 10.
    EXPECT_EQ(d.state.pointScaleC, 1.0f);
    EXPECT_EQ(d.state.pointSize, 0.1f);
    EXPECT_TRUE(sameMatrix(d.state.view, callerView));
    EXPECT_TRUE(sameMatrix(d.state.world, callerWorld));
    // Refills the shared array for the same time, so the recorded bytes are compared with a fresh
    // fill and not with whatever the pass left there.
    fillSparklePoints(3.25f);
    EXPECT_EQ(std::memcmp(d.bytes.data(), state.effects.sparklePoints,
                          sizeof state.effects.sparklePoints),
              0);
}

} // namespace
