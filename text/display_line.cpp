/*
 * Formats the title and playing time into a local buffer, then draws the line's glyphs with the
 * display font.
 */
#include "text/display_line.h"

#include <algorithm>
#include <cstdio>

#include "scene/state.h"

int formatDisplayLine(const char* title, float elapsed, char (&line)[displayLineCapacity]) {
    const int seconds = int(elapsed);
    const int n = std::snprintf(line, displayLineCapacity, " %s  %2d:%02d ", title, seconds / 60,
                                seconds % 60);
    // snprintf returns the uncut length: 120 becomes 95, the characters really stored.
    return n < 0 ? 0 : std::min(n, int(displayLineCapacity) - 1);
}

void drawDisplayLine() {
    const float t = state.clock.sceneTime;
    const DemoState::Music& music = state.music;
    // While paused the time stands at the moment the pause began.
    const float now = music.paused ? music.pausedAt : t;
    char line[displayLineCapacity];
    // At scene time 100, a song started at 10, paused for 5 and sought 20 ahead shows 1:45.
    const int n = formatDisplayLine(
        music.currentTitle ? music.currentTitle : "",
        now - music.songStartTime - music.pausedSeconds + music.seekedSeconds, line);
    const FontTexture& font = state.gfx.displayFont;
    forEachDisplayLineGlyph(line, n, t, [&](const GlyphQuad& quad) {
        drawGlyph(quad, font.texture, font.insetU, font.insetV);
    });
}
