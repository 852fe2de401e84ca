// Text: glyph quads of the two bitmap fonts, the display line and the scroller.
//
// A font image is a grid of 8 columns by 7 rows of equal cells over the whole texture, numbered
// row by row from the top left; both fonts share one layout, so one table maps characters to
// cells for both.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

// One corner of a glyph quad: the PositionDiffuseTex layout.
struct GlyphVertex {
    Vec3 position;
    uint32_t diffuse; // 0xAARRGGBB: white, but for overlays that fade
    float u, v;
};
static_assert(sizeof(GlyphVertex) == 24);

// Cell index 0..55 per character code 0x20..0x7E, or -1 where the character has no glyph.
// Upper and lower case share cells.
extern const int8_t GlyphTable[95];

// The cell of a character code, or -1 for none (also for codes outside 0x20..0x7E).
int glyphCell(uint8_t code);

// Texture rectangle of a cell: left and top on the grid lines, right and bottom pulled in by
// one texel of the created texture (insetU, insetV) so that the neighbouring cell never bleeds in.
struct GlyphRect {
    float left, top, right, bottom;
};
GlyphRect glyphTextureRect(int cell, float insetU, float insetV);

// The four corners of a glyph quad as the callers place them. "Lower" and "upper", "left" and
// "right" name the edges of the glyph image each corner receives, whatever its place in space.
struct GlyphQuad {
    Vec3 lowerLeft, upperLeft, upperRight, lowerRight;
    uint8_t code;
};

// Fills the four vertices in fan order (lowerLeft, upperLeft, upperRight, lowerRight), each with
// the colour `diffuse`, which the font's colours are multiplied by (the alpha stays the font's).
// Returns false, leaving `out` untouched, when the character has no glyph.
bool buildGlyphVertices(const Vec3& lowerLeft, const Vec3& upperLeft, const Vec3& upperRight,
                        const Vec3& lowerRight, uint8_t code, float insetU, float insetV,
                        GlyphVertex out[4], uint32_t diffuse = 0xFFFFFFFF);

// Draws one character on the quad with the given corners (fan order). A character without a
// glyph draws nothing and touches no device state.
void drawGlyph(const Vec3& lowerLeft, const Vec3& upperLeft, const Vec3& upperRight,
               const Vec3& lowerRight, uint8_t code, GfxTexture* font, float insetU, float insetV);
inline void drawGlyph(const GlyphQuad& quad, GfxTexture* font, float insetU, float insetV) {
    drawGlyph(quad.lowerLeft, quad.upperLeft, quad.upperRight, quad.lowerRight, quad.code, font,
              insetU, insetV);
}

// Stage A, slot A3: the scroll text along its wave.
void drawScroller();
// Stage A, slot A4: the current title and elapsed time.
void drawDisplayLine();
