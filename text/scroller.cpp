/*
 * Draws the scroller's frame for the current scene time, with the music's own scroll text, if not
 * empty, in place of the built-in one.
 */
#include "text/scroller.h"

#include <cstring>

#include "assets/assets.h"
#include "scene/state.h"

void drawScroller() {
    const FontTexture& font = state.gfx.scrollerFont;
    const std::string& own = state.music.scrollText;
    const char* text = own.empty() ? assetScrollText : own.c_str();
    const int len = int(std::strlen(text));
    forEachScrollerGlyph(text, len, state.clock.sceneTime, [&](int, float, const GlyphQuad& quad) {
        drawGlyph(quad, font.texture, font.insetU, font.insetV);
    });
}
