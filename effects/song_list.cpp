/*
 * Lays out the visible playlist titles and slides a bar to the playing one. drawSongList takes the
 * rows from playlistWindow and the timing from the shared state, then draws bar and glyphs in one
 * pass. The bar's geometry and colour depend on their arguments alone.
 */
#include "effects/song_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/effects.h"
#include "music/playlist.h"
#include "scene/state.h"

static uint32_t cycleChannel(float argument) {
    // The absolute sine is at most 1, so the result stays within 255 and cannot spill into the
    // neighbouring channel.
    return uint32_t(std::fabs(std::sin(argument)) * 255.0f);
}

uint32_t songListBarColour(float t) {
    return 0x72000000u | cycleChannel(0.15f * t + 3.6f) << 16 |
           cycleChannel(0.12f * t + 4.7f) << 8 | cycleChannel(0.17f * t + 2.3f);
}

SongListBar songListBarBetween(int fromRow, int fromLength, int row, int length, float sceneTime,
                               float songStartTime) {
    const float y = songListBaseline(row), w = songListTextWidth(length);
    float yb = y, wb = w;
    const float elapsed = sceneTime - songStartTime;
    if (elapsed < 0.3f) {
        // Eases from 0 to 1 with zero slope at both ends; phi runs from 0 to pi over 0.3 s.
        const float phi = elapsed * 10.471975f;
        const float c = std::cos(phi), s = std::sin(phi);
        // At phi 0 the cosine is 1 and k is 0; at pi/2 k is 0.5; at pi it is 1.
        const float k = (-0.6666667f * c - 0.33333334f * (s * s) * c) * 0.75f + 0.5f;
        yb = songListBaseline(fromRow) * (1.0f - k) + y * k;
        wb = songListTextWidth(fromLength) * (1.0f - k) + w * k;
    }
    const float margin = 0.015f;
    // The top offset 0.045 is the 0.03 glyph cell plus the margin, so the border is equal on all
    // four sides.
    return {-0.5f * wb - 0.5f - margin, yb + 0.045f, 0.5f * wb - 0.5f + margin, yb - margin,
            songListBarColour(sceneTime)};
}

SongListBar songListBar(const int lengths[songCount], int current, int direction, float sceneTime,
                        float songStartTime) {
    // Adding songCount keeps the remainder from going negative: row 0 with direction 1 comes from
    // row 9.
    const int from = (current - direction + songCount) % songCount;
    return songListBarBetween(from, lengths[from], current, lengths[current], sceneTime,
                              songStartTime);
}

void drawSongList() {
    const DemoState::Music& music = state.music;
    const int current = music.currentSong;
    const PlaylistWindow window = playlistWindow();
    const int rows = std::min(playlistLength(), playlistWindowRows);
    const FontTexture& font = state.gfx.displayFont;
    // Row order with the bar before its own title: while it slides, the bar covers the titles of
    // the earlier rows it crosses and lies behind its own and later ones.
    for (int r = 0; r < rows; ++r) {
        // r counts rows on screen, window.top + r playlist entries; the bar's position needs the
        // screen row.
        const char* title = songTitle(window.top + r);
        const int length = int(std::strlen(title));
        if (window.top + r == current) {
            const SongListBar bar = songListBarBetween(window.fromRow, window.fromLength, r, length,
                                                       state.clock.sceneTime, music.songStartTime);
            drawColorRect(bar.left, bar.top, bar.right, bar.bottom, bar.colour);
        }
        forEachTitleGlyph(title, length, r, [&](const GlyphQuad& quad) {
            drawGlyph(quad, font.texture, font.insetU, font.insetV);
        });
    }
}
