/*
 * Checks the way from a character code to its font cell, on to the cell's texture rectangle, and
 * then to the device calls and vertices that drawGlyph makes from them. The table and rectangle
 * tests call the lookup functions directly and compare with values spelled out here. The fixture's
 * tests empty the shared recording, draw, and read the calls, vertices and device state back from
 * it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>

#include "tests/support/recording_gfx.h"
#include "text/text.h"

namespace {

// The font grid's contents, cell by cell from the top left, as the font images draw them.
const std::string cellContents = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!\"#$'().+,-/0123456789:>=<?;@%";

TEST(GlyphTable, EveryCodeMapsToTheCellThatDrawsIt) {
    // The grid is 7 rows of 8 cells. A character missing from the string would shift the expected
    // cell of all those after it, so the test stops here.
    ASSERT_EQ(cellContents.size(), 56u);
    for (int code = 0; code < 256; ++code) {
        int expected = -1;
        // Upper-casing makes both cases expect one cell: 'q' is looked up as 'Q' and expects 16.
        const size_t at = cellContents.find(char(std::toupper(code)));
        if (code >= 0x20 && code <= 0x7E && at != std::string::npos) expected = int(at);
        EXPECT_EQ(glyphCell(uint8_t(code)), expected) << "code 0x" << std::hex << code;
        if (code >= 0x20 && code <= 0x7E) {
            // The table starts at the space, so '%' (0x25) is entry 5 and holds 55. Codes outside
            // the range have no entry to read.
            EXPECT_EQ(GlyphTable[code - 0x20], expected);
        }
    }
    // Those without a glyph, named.
    for (char c : std::string(" &*[\\]^_`{|}~"))
        EXPECT_EQ(glyphCell(uint8_t(c)), -1) << c;
}

TEST(GlyphTable, TextureRectanglesPullInOnlyRightAndBottom) {
    // Insets as the created textures report them: each font texture has its image's own size.
    struct Font {
        const char* name;
        float insetU, insetV;
    } fonts[] = {{"display", 1.0f / 95, 1.0f / 69}, {"scroller", 1.0f / 320, 1.0f / 280}};
    struct Case {
        uint8_t code;
        float left, top, right, bottom; // before the insets
    } cases[] = {
        {'A', 0.0f, 0.0f, 0.125f, 0.14285715f},
        {'%', 0.875f, 0.8571429f, 1.0f, 1.0f},
        {'q', 0.0f, 0.2857143f, 0.125f, 0.42857146f},  // cell 16: column 0, row 2
        {'0', 0.75f, 0.5714286f, 0.875f, 0.71428573f}, // cell 38: column 6, row 4
    };
    for (const Font& font : fonts)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(font.name) + " font, code " + char(c.code));
            const GlyphRect r = glyphTextureRect(glyphCell(c.code), font.insetU, font.insetV);
            EXPECT_FLOAT_EQ(r.left, c.left);
            EXPECT_FLOAT_EQ(r.top, c.top);
            // For 'A' in the display font this is 0.125 - 1/95, about 0.1145, while left and top
            // stay on the cell's border.
            EXPECT_FLOAT_EQ(r.right, c.right - font.insetU);
            EXPECT_FLOAT_EQ(r.bottom, c.bottom - font.insetV);
        }
}

class DrawGlyph : public ::testing::Test {
  protected:
    void SetUp() override { resetRecording(); }
    // drawGlyph only hands the pointer on, so a made-up address is enough to recognise it by.
    GfxTexture* font = reinterpret_cast<GfxTexture*>(0x1234);
    // All twelve coordinates differ, so a swapped corner or axis shows.
    Vec3 a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12};
};

TEST_F(DrawGlyph, DrawsBlendedUnculledAndLeavesTheStandingStates) {
    drawGlyph(a, b, c, d, 'A', font, 1.0f / 95, 1.0f / 69);
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& draw = recordedDraws[0];
    EXPECT_EQ(draw.primitive, GfxPrimitive::TriangleFan);
    EXPECT_EQ(draw.primitiveCount, 2);
    // Three position floats, a 4-byte colour and two texture floats: 12 + 4 + 8 bytes.
    EXPECT_EQ(draw.stride, 24);
    EXPECT_EQ(draw.state.cull, GfxCull::None);
    EXPECT_TRUE(draw.state.alphaBlend);
    EXPECT_EQ(draw.state.source, GfxBlend::SourceAlpha);
    EXPECT_EQ(draw.state.destination, GfxBlend::InverseSourceAlpha);
    EXPECT_EQ(draw.state.texture, font);
    EXPECT_EQ(draw.state.format, GfxVertexFormat::PositionDiffuseTex);
    // Afterwards the device is back in the standing state every pass expects.
    const RecordedState standing;
    EXPECT_EQ(device.cull, standing.cull);
    EXPECT_EQ(device.alphaBlend, standing.alphaBlend);
    EXPECT_EQ(device.texture, nullptr);
}

TEST_F(DrawGlyph, FanCornersGetTheirGlyphEdges) {
    const float insetU = 1.0f / 95, insetV = 1.0f / 69;
    drawGlyph(a, b, c, d, '%', font, insetU, insetV);
    ASSERT_EQ(recordedDraws.size(), 1u);
    const RecordedDraw& draw = recordedDraws[0];
    EXPECT_EQ(draw.primitive, GfxPrimitive::TriangleFan);
    const std::vector<GlyphVertex> v = draw.vertices<GlyphVertex>();
    ASSERT_EQ(v.size(), 4u);
    const Vec3 corners[4] = {a, b, c, d};
    // In fan order: lower left, upper left, upper right, lower right. '%' is cell 55, column 7 and
    // row 6, so left is 7/8, top is 6/7, and right and bottom are 1 before the insets.
    const float u[4] = {0.875f, 0.875f, 1 - insetU, 1 - insetU};
    const float tv[4] = {1 - insetV, 0.8571429f, 0.8571429f, 1 - insetV};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].position.x, corners[i].x);
        EXPECT_EQ(v[i].position.y, corners[i].y);
        EXPECT_EQ(v[i].position.z, corners[i].z);
        // drawGlyph names no colour, so this pins the default diffuse of buildGlyphVertices.
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v[i].u, u[i]);
        EXPECT_FLOAT_EQ(v[i].v, tv[i]);
    }
}

TEST_F(DrawGlyph, CharactersWithoutGlyphTouchNothing) {
    // The first four codes have a table entry of -1; the other five lie outside 0x20 to 0x7E.
    for (int code : {0x20, 0x26, 0x5E, 0x7E, 0x00, 0x1F, 0x7F, 0xC4, 0xFF}) {
        drawGlyph(a, b, c, d, uint8_t(code), font, 0.01f, 0.01f);
        EXPECT_TRUE(recordedCalls.empty()) << "code " << code;
        GlyphVertex out[4] = {};
        // An arbitrary mark that must survive, since a refused code may not write to the output.
        out[0].diffuse = 7;
        EXPECT_FALSE(buildGlyphVertices(a, b, c, d, uint8_t(code), 0.01f, 0.01f, out));
        EXPECT_EQ(out[0].diffuse, 7u);
    }
}

TEST_F(DrawGlyph, LowerAndUpperCaseDrawTheSameQuad) {
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
        // SetUp runs once per test, not per letter, and the counts below hold for one pair only.
        resetRecording();
        drawGlyph(a, b, c, d, uint8_t(upper), font, 0.01f, 0.02f);
        drawGlyph(a, b, c, d, uint8_t(upper - 'A' + 'a'), font, 0.01f, 0.02f);
        // Nine calls a glyph: five states, the draw, then texture, blending and culling put back.
        ASSERT_EQ(recordedCalls.size(), 18u);
        ASSERT_EQ(recordedDraws.size(), 2u);
        const std::vector<GlyphVertex> first = recordedDraws[0].vertices<GlyphVertex>();
        const std::vector<GlyphVertex> second = recordedDraws[1].vertices<GlyphVertex>();
        ASSERT_EQ(first.size(), 4u);
        ASSERT_EQ(second.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(first[i].u, second[i].u) << upper;
            EXPECT_EQ(first[i].v, second[i].v) << upper;
        }
    }
}

} // namespace
