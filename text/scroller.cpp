#include "text/scroller.h"

#include <cstring>

#include "assets/assets.h"
#include "scene/state.h"

void drawScroller() {
    const FontTexture& font = state.gfx.scrollerFont;
    const int len = int(std::strlen(assetScrollText));
    forEachScrollerGlyph(assetScrollText, len, state.clock.sceneTime,
                         [&](int, float, const GlyphQuad& quad) {
                             drawGlyph(quad, font.texture, font.insetU, font.insetV);
                         });
}
