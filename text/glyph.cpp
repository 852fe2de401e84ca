/*
 * Turns a character code into a textured quad and draws it. The code picks a cell, the cell gives
 * a texture rectangle, and the rectangle is paired with the caller's four corners. A code without
 * a cell ends the work before any output or device state changes.
 */
#include "text/text.h"

// clang-format off
const int8_t GlyphTable[95] = {
    // space ! " # $ % & ' ( ) * + , - . /
    -1, 26, 27, 28, 29, 55, -1, 30, 31, 32, -1, 34, 35, 36, 33, 37,
    // 0 to 9, then : ; < = > ? @
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 53, 51, 50, 49, 52, 54,
    // A to Z
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25,
    // [ \ ] ^ _ `
    -1, -1, -1, -1, -1, -1,
    // a to z
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25,
    // { | } ~
    -1, -1, -1, -1,
};
// clang-format on

int glyphCell(uint8_t code) {
    // The table covers just these 95 codes; 'A' (0x41) reads entry 33, which is cell 0.
    if (code < 0x20 || code > 0x7E) return -1;
    return GlyphTable[code - 0x20];
}

// The cell must not be negative, so callers check it first. Cell 38 is column 6, row 4, giving
// left 0.75 and top 4/7.
GlyphRect glyphTextureRect(int cell, float insetU, float insetV) {
    const float column = float(cell % 8), row = float(cell / 8);
    const float cellV = 0.14285715f; // the float nearest 1/7
    return {column * 0.125f, row * cellV, (column + 1.0f) * 0.125f - insetU,
            (row + 1.0f) * cellV - insetV};
}

bool buildGlyphVertices(const Vec3& lowerLeft, const Vec3& upperLeft, const Vec3& upperRight,
                        const Vec3& lowerRight, uint8_t code, float insetU, float insetV,
                        GlyphVertex out[4], uint32_t diffuse) {
    const int cell = glyphCell(code);
    if (cell < 0) return false;
    const GlyphRect r = glyphTextureRect(cell, insetU, insetV);
    // The corners go round the quad, so the fan's triangles 0-1-2 and 0-2-3 fill it without
    // crossing.
    out[0] = {lowerLeft, diffuse, r.left, r.bottom};
    out[1] = {upperLeft, diffuse, r.left, r.top};
    out[2] = {upperRight, diffuse, r.right, r.top};
    out[3] = {lowerRight, diffuse, r.right, r.bottom};
    return true;
}

void drawGlyph(const Vec3& lowerLeft, const Vec3& upperLeft, const Vec3& upperRight,
               const Vec3& lowerRight, uint8_t code, GfxTexture* font, float insetU, float insetV) {
    GlyphVertex quad[4];
    if (!buildGlyphVertices(lowerLeft, upperLeft, upperRight, lowerRight, code, insetU, insetV,
                            quad))
        return;
    // Callers place glyphs either way up, so neither winding may be culled; every other pass
    // expects blending off and counter-clockwise culling back.
    gfxSetCullMode(GfxCull::None);
    gfxSetAlphaBlend(true);
    gfxSetBlendFactors(GfxBlend::SourceAlpha, GfxBlend::InverseSourceAlpha);
    gfxSetTexture(font);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(GlyphVertex));
    // Texture, blending and culling are put back; the blend factors and vertex format stay as set
    // above.
    gfxSetTexture(nullptr);
    gfxSetAlphaBlend(false);
    gfxSetCullMode(GfxCull::CounterClockwise);
}
