#include "music/song_list.h"

#include <cmath>
#include <cstring>

#include "scene/state.h"
#include "effects/effects.h"

static uint32_t cycleChannel(float argument) {
    return uint32_t(std::fabs(std::sin(argument)) * 255.0f);
}

uint32_t songListBarColour(float t) {
    return 0x72000000u | cycleChannel(0.15f * t + 3.6f) << 16 |
           cycleChannel(0.12f * t + 4.7f) << 8 | cycleChannel(0.17f * t + 2.3f);
}

SongListBar songListBar(const int lengths[songCount], int current, int direction, float sceneTime,
                        float songStartTime) {
    const int from = (current - direction + songCount) % songCount;
    const float y = songListBaseline(current), w = songListTextWidth(lengths[current]);
    float yb = y, wb = w;
    const float elapsed = sceneTime - songStartTime;
    if (elapsed < 0.3f) {
        // Eases from 0 to 1 with zero slope at both ends; phi runs from 0 to pi over 0.3 s.
        const float phi = elapsed * 10.471975f;
        const float c = std::cos(phi), s = std::sin(phi);
        const float k = (-0.6666667f * c - 0.33333334f * (s * s) * c) * 0.75f + 0.5f;
        yb = songListBaseline(from) * (1.0f - k) + y * k;
        wb = songListTextWidth(lengths[from]) * (1.0f - k) + w * k;
    }
    const float margin = 0.015f;
    return {-0.5f * wb - 0.5f - margin, yb + 0.045f, 0.5f * wb - 0.5f + margin, yb - margin,
            songListBarColour(sceneTime)};
}

void drawSongList() {
    int lengths[songCount];
    for (int r = 0; r < songCount; ++r)
        lengths[r] = int(std::strlen(songTable[r].title));
    const DemoState::Music& music = state.music;
    const int current = music.currentSong;
    const FontTexture& font = state.gfx.displayFont;
    // Row order with the bar before its own title: while it slides, the bar covers the titles of
    // the earlier rows it crosses and lies behind its own and later ones.
    for (int r = 0; r < songCount; ++r) {
        if (r == current) {
            const SongListBar bar = songListBar(lengths, current, music.switchDirection,
                                                state.clock.sceneTime, music.songStartTime);
            drawColorRect(bar.left, bar.top, bar.right, bar.bottom, bar.colour);
        }
        forEachTitleGlyph(songTable[r].title, lengths[r], r, [&](const GlyphQuad& quad) {
            drawGlyph(quad, font.texture, font.insetU, font.insetV);
        });
    }
}
