// Text: glyph quads of the two bitmap fonts, the display line and the scroller.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

// Draws one character on the quad with the given corners (fan order). A character without a
// glyph draws nothing and touches no device state.
void drawGlyph(const Vec3& lowerLeft, const Vec3& upperLeft, const Vec3& upperRight,
               const Vec3& lowerRight, uint8_t code, GfxTexture* font, float insetU,
               float insetV);

// Stage A, slot A3: the scroll text along its wave.
void drawScroller();
// Stage A, slot A4: the current title and elapsed time.
void drawDisplayLine();
