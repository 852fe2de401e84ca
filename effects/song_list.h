// The song list: the playlist's titles in the display font, one per row (ten at most, a window
// that scrolls with the playing song over a longer playlist), with a translucent colour-cycling
// bar behind the playing one that slides from the previous row in 0.3 seconds. World units in
// the plane z = 0 one unit before the camera (the picture spans about +-1.02 by +-0.77).
#pragma once

#include <cstdint>

#include "music/music.h"
#include "text/text.h"

constexpr float songListAdvance = 0.035f; // x from one glyph to the next
constexpr float songListCell = 0.03f;     // glyph width and height

// Width of a title of `length` characters, from its first glyph's left to its last's right.
inline float songListTextWidth(int length) {
    return float(length) * songListAdvance - 0.005f;
}
// Baseline (the glyphs' lower edge) of row r: rows are one eighteenth apart, downwards.
inline float songListBaseline(int row) {
    return -0.1f - float(row) * 0.11111111f * 0.5f;
}
// Left edge of glyph j of a title of `length` characters, centred on x = -0.5.
inline float songListGlyphLeft(int length, int j) {
    return float(j) * songListAdvance - 0.5f * songListTextWidth(length) - 0.5f;
}

struct SongListBar {
    float left, top, right, bottom;
    uint32_t colour; // 0xAARRGGBB
};

// The bar's colour at scene time t: alpha 0x72, each channel cycling slowly.
uint32_t songListBarColour(float t);
// The bar for the playing row `row` with a title of `length` characters, sliding in the first
// 0.3 seconds after the switch from row `fromRow`, whose title has `fromLength` characters.
SongListBar songListBarBetween(int fromRow, int fromLength, int row, int length, float sceneTime,
                               float songStartTime);
// The bar for the playing row `current` of the built-in ten, coming from row current - direction
// (itself before the first switch, direction 0); `lengths` are the ten titles' lengths.
SongListBar songListBar(const int lengths[songCount], int current, int direction, float sceneTime,
                        float songStartTime);

// Calls `visit`(const GlyphQuad&) for each non-space character of the title of `row`, in order.
// Spaces keep their advance. The glyph's lower edge lies at the lower y: upright on screen.
template <typename Visit>
void forEachTitleGlyph(const char* title, int length, int row, Visit visit) {
    const float y = songListBaseline(row);
    for (int j = 0; j < length; ++j) {
        if (title[j] == ' ') continue;
        const float x = songListGlyphLeft(length, j);
        visit(GlyphQuad{{x, y, 0.0f},
                        {x, y + songListCell, 0.0f},
                        {x + songListCell, y + songListCell, 0.0f},
                        {x + songListCell, y, 0.0f},
                        uint8_t(title[j])});
    }
}
