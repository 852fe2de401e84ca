// The passes' own GLSL programs: clip space, constant tables, attributes, errors.
#include "tests/gfx/gfx_fixture.h"

namespace {

const char* movingVertex = R"(
layout(location = 0) in vec3 position;
uniform mat4 m;
void main() { gl_Position = vec4(position, 1.0) * m; }
)";

const char* constantPixel = R"(
uniform float level;
uniform bool on;
uniform float held;
out vec4 colour;
void main() { colour = vec4(level, on ? 1.0 : 0.0, held, 1.0); }
)";

struct Pair {
    GfxVertexProgram* vertex;
    GfxPixelProgram* pixel;
};

Pair compile(const char* vertexSource, const char* pixelSource) {
    std::string error;
    Pair p{gfxCreateVertexProgram(vertexSource, error), gfxCreatePixelProgram(pixelSource, error)};
    EXPECT_NE(p.vertex, nullptr) << error;
    EXPECT_NE(p.pixel, nullptr) << error;
    return p;
}

void use(Pair p) {
    gfxSetVertexProgram(p.vertex);
    gfxSetPixelProgram(p.pixel);
}

// Constants set before the first draw reach the program; a matrix is applied as `v * m` with the
// row vector v; a boolean may be held by a float; names the program lacks are ignored.
TEST_F(GfxTest, ProgramConstantsKeepDirect3DMeaning) {
    Pair p = compile(movingVertex, constantPixel);
    ASSERT_TRUE(p.vertex && p.pixel);
    gfxSetVertexMatrix(p.vertex, "m", matTranslation(0.5f, 0, 0));
    gfxSetPixelFloat(p.pixel, "level", 0.5f);
    gfxSetPixelBool(p.pixel, "on", true);
    gfxSetPixelBool(p.pixel, "held", true);
    gfxSetPixelFloat(p.pixel, "absent", 3.0f);
    GfxTexture* t = target(16);
    use(p);
    drawQuad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xFFFFFFFF);
    Picture first = read(t);
    EXPECT_EQ(first.at(8, 8), 0xFF000000u);             // moved away from the centre
    EXPECT_EQ(first.at(12, 8) & 0x00FFFFFF, 0x80FFFFu); // to the right
    gfxSetPixelFloat(p.pixel, "level", 1.0f);
    gfxSetPixelBool(p.pixel, "on", false);
    gfxSetVertexMatrix(p.vertex, "m", matTranslation(0, 0.5f, 0));
    drawQuad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xFFFFFFFF);
    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);
    drawQuad(-1, -1, -0.75f, -0.75f, 0.5f, 0xFF00FF00); // the fixed-function emulation again
    Picture second = read(t);
    EXPECT_EQ(second.at(8, 4) & 0x00FFFFFF, 0xFF00FFu); // up, with the new values
    EXPECT_EQ(second.at(0, 15), 0xFF00FF00u);
}

// A `uniform bool` switch holds per draw whichever way it is set (as a boolean or by a float),
// both sides of its branch included; a switch never set is false.
TEST_F(GfxTest, ProgramSwitchesHoldPerDraw) {
    const char* pixel = R"(
uniform bool textured;
uniform bool greenToo;
uniform sampler2D tex;
out vec4 colour;
void main() {
    colour = vec4(0.0, 0.0, 1.0, 1.0);
    if (textured) colour = texture(tex, vec2(0.5));
    if (greenToo) colour.g = 1.0;
}
)";
    Pair p = compile(movingVertex, pixel);
    ASSERT_TRUE(p.vertex && p.pixel);
    std::string error;
    ASSERT_TRUE(gfxLinkPrograms(p.vertex, p.pixel, error)) << error;
    gfxSetVertexMatrix(p.vertex, "m", matIdentity());
    GfxTexture* red = gfxCreateTexture(1, 1, false);
    gfxLockTexture(red).texels[0] = 0xFFFF0000;
    gfxUnlockTexture(red);
    GfxTexture* t = target(16);
    use(p);
    gfxSetTexture(red);
    const struct {
        bool textured;
        bool byFloat;
        uint32_t expected;
    } draws[] = {{true, false, 0xFFFF0000},
                 {false, false, 0xFF0000FF},
                 {true, true, 0xFFFF0000},
                 {false, true, 0xFF0000FF}};
    for (int i = 0; i < 4; ++i) {
        if (draws[i].byFloat)
            gfxSetPixelFloat(p.pixel, "textured", draws[i].textured ? 1.0f : 0.0f);
        else
            gfxSetPixelBool(p.pixel, "textured", draws[i].textured);
        float x0 = -1.0f + 0.5f * float(i);
        drawQuad(x0, -1, x0 + 0.5f, 0, 0.5f, 0xFFFFFFFF);
    }
    gfxSetPixelBool(p.pixel, "greenToo", true);
    drawQuad(-1, 0, 1, 1, 0.5f, 0xFFFFFFFF); // still untextured, now with green
    gfxSetTexture(nullptr);
    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);
    Picture pic = read(t);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pic.at(4 * i + 2, 12), draws[i].expected) << "draw " << i;
    EXPECT_EQ(pic.at(8, 4), 0xFF00FFFFu);
}

// Through a program too: clip z runs 0..w (below 0 is clipped), the depth test holds, a matrix
// into a mat3 takes its upper-left part, and stage 0 is the sampler `tex`.
TEST_F(GfxTest, ProgramsShareTheDepthAndTextureConventions) {
    const char* vertex = R"(
layout(location = 0) in vec3 position;
layout(location = 3) in vec2 texCoord;
uniform mat3 turn;
out vec2 uv;
void main() {
    gl_Position = vec4(vec3(position.xy, 0.0) * turn, 1.0);
    gl_Position.z = position.z;
    uv = texCoord;
}
)";
    const char* pixel = R"(
in vec2 uv;
uniform sampler2D tex;
out vec4 colour;
void main() { colour = texture(tex, uv); }
)";
    Pair p = compile(vertex, pixel);
    ASSERT_TRUE(p.vertex && p.pixel);
    Mat4 turn = matRotationZ(1.5707964f); // a quarter turn: x goes to y
    turn.m[3][0] = 5;                     // a translation that the mat3 leaves out
    gfxSetVertexMatrix(p.vertex, "turn", turn);
    GfxTexture* red = gfxCreateTexture(1, 1, false);
    gfxLockTexture(red).texels[0] = 0xFFFF0000;
    gfxUnlockTexture(red);
    GfxTexture* green = gfxCreateTexture(1, 1, false);
    gfxLockTexture(green).texels[0] = 0xFF00FF00;
    gfxUnlockTexture(green);
    auto rightHalf = [](float z, float y0, float y1) {
        TexVertex v[4] = {{0, y0, z, 0xFFFFFFFF, 0, 0},
                          {0, y1, z, 0xFFFFFFFF, 0, 0},
                          {1, y1, z, 0xFFFFFFFF, 0, 0},
                          {1, y0, z, 0xFFFFFFFF, 0, 0}};
        gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
        gfxDrawUP(GfxPrimitive::TriangleFan, 2, v, sizeof(TexVertex));
    };
    GfxTexture* t = target(16);
    use(p);
    gfxSetTexture(green);
    rightHalf(0.0f, 0, 1); // near, turned to the upper-left quarter
    gfxSetTexture(red);
    rightHalf(0.9f, -1, 1);   // behind it, turned to the upper half
    rightHalf(-0.05f, -1, 0); // in front of the near plane: clipped
    gfxSetTexture(nullptr);
    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);
    Picture pic = read(t);
    EXPECT_EQ(pic.at(4, 4), 0xFF00FF00u);
    EXPECT_EQ(pic.at(12, 4), 0xFFFF0000u);
    EXPECT_EQ(pic.at(12, 12), 0xFF000000u);
    EXPECT_EQ(pic.at(4, 12), 0xFF000000u);
}

// Indexed draws from client memory in the position + normal layout (the metaball surface's).
TEST_F(GfxTest, IndexedDrawReadsPositionsAndNormals) {
    const char* vertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
out vec3 n;
void main() { gl_Position = vec4(position, 1.0); n = normal; }
)";
    const char* pixel = R"(
in vec3 n;
out vec4 colour;
void main() { colour = vec4(n, 1.0); }
)";
    Pair p = compile(vertex, pixel);
    ASSERT_TRUE(p.vertex && p.pixel);
    struct SurfaceVertex {
        float x, y, z, nx, ny, nz;
    };
    SurfaceVertex vertices[5] = {{9, 9, 9, 0, 0, 0}, // not referenced
                                 {-1, -1, 0.5f, 1, 0, 1},
                                 {-1, 1, 0.5f, 1, 0, 1},
                                 {1, 1, 0.5f, 1, 0, 1},
                                 {1, -1, 0.5f, 1, 0, 1}};
    const uint32_t indices[6] = {1, 2, 3, 1, 3, 4};
    GfxTexture* t = target(8);
    use(p);
    gfxSetVertexFormat(GfxVertexFormat::PositionNormal);
    gfxDrawIndexedUP(GfxPrimitive::TriangleList, 0, 5, 2, indices, vertices, sizeof(SurfaceVertex));
    EXPECT_EQ(read(t).at(1, 6), 0xFFFF00FFu);
    // An index past the vertex range draws nothing rather than reading past the array.
    const uint32_t bad[3] = {1, 2, 7};
    gfxClear(0xFF000000, 1.0f, 0);
    gfxDrawIndexedUP(GfxPrimitive::TriangleList, 0, 5, 1, bad, vertices, sizeof(SurfaceVertex));
    EXPECT_EQ(read(t).at(1, 6), 0xFF000000u);
}

// Culling holds for every triangle primitive drawn with programs, fans included, plain and
// indexed, as it does without them.
TEST_F(GfxTest, ProgramDrawsCullFansAndListsByTheirWinding) {
    const char* pixel = "out vec4 colour; void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }";
    Pair p = compile("layout(location = 0) in vec3 position;\n"
                     "void main() { gl_Position = vec4(position, 1.0); }",
                     pixel);
    ASSERT_TRUE(p.vertex && p.pixel);
    // A centred quad as a fan, wound clockwise on the screen, and its reverse.
    const ColorVertex clockwise[4] = {{-0.5f, -0.5f, 0.5f, 0},
                                      {-0.5f, 0.5f, 0.5f, 0},
                                      {0.5f, 0.5f, 0.5f, 0},
                                      {0.5f, -0.5f, 0.5f, 0}};
    const ColorVertex counter[4] = {clockwise[0], clockwise[3], clockwise[2], clockwise[1]};
    const uint32_t fan[4] = {0, 1, 2, 3}, list[6] = {0, 1, 2, 0, 2, 3};
    struct Case {
        GfxCull mode;
        bool clockwise;
        bool drawn;
    } cases[] = {
        {GfxCull::CounterClockwise, true, true},
        {GfxCull::CounterClockwise, false, false},
        {GfxCull::Clockwise, true, false},
        {GfxCull::Clockwise, false, true},
        {GfxCull::None, false, true},
    };
    enum Draw { plainFan, indexedFan, indexedList };
    for (const Case& c : cases)
        for (Draw draw : {plainFan, indexedFan, indexedList}) {
            GfxTexture* t = target(16);
            use(p);
            gfxSetCullMode(c.mode);
            gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
            const ColorVertex* v = c.clockwise ? clockwise : counter;
            if (draw == plainFan) gfxDrawUP(GfxPrimitive::TriangleFan, 2, v, sizeof(ColorVertex));
            if (draw == indexedFan)
                gfxDrawIndexedUP(GfxPrimitive::TriangleFan, 0, 4, 2, fan, v, sizeof(ColorVertex));
            if (draw == indexedList)
                gfxDrawIndexedUP(GfxPrimitive::TriangleList, 0, 4, 2, list, v, sizeof(ColorVertex));
            EXPECT_EQ(read(t).at(8, 8), c.drawn ? 0xFF00FF00u : 0xFF000000u)
                << "cull " << int(c.mode) << " clockwise " << c.clockwise << " draw " << draw;
        }
}

TEST_F(GfxTest, ProgramErrorsGiveTheDriverLog) {
    std::string error;
    EXPECT_EQ(gfxCreateVertexProgram("void main() { gl_Position = nothing; }", error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(gfxCreatePixelProgram("out vec4 c; void main() { c = 1.0 }", error), nullptr);
    EXPECT_FALSE(error.empty());

    // Each compiles alone, but the pixel program reads what the vertex program does not write.
    Pair p = compile("layout(location = 0) in vec3 position; out vec2 a;\n"
                     "void main() { gl_Position = vec4(position, 1.0); a = position.xy; }",
                     "in vec3 a; out vec4 c; void main() { c = vec4(a, 1.0); }");
    ASSERT_TRUE(p.vertex && p.pixel);
    error.clear();
    EXPECT_FALSE(gfxLinkPrograms(p.vertex, p.pixel, error));
    EXPECT_FALSE(error.empty());
    // Drawing with the pair draws nothing and does not fail.
    GfxTexture* t = target(8);
    use(p);
    drawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(read(t).at(4, 4), 0xFF000000u);
}

} // namespace
