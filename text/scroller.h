// The scroller: the scroll text running glyph by glyph along a waving ribbon that bends away
// from the viewer at both ends, drawn upside down into the display texture.
#pragma once

#include <cmath>

#include "text/text.h"

constexpr float scrollerPitch = 0.025f; // path parameter between neighbouring characters

// The ribbon's centre line at path parameter v and scene time t: v = 1 lies at x = -11, v = 0 at
// x = +11; the ends bend 6 units away from the viewer.
inline float scrollerX(float v) {
    return (1.0f - v) * 22.0f - 11.0f;
}
inline float scrollerY(float v, float t) {
    return 2.4f * std::sin(1.5f * t + 3.0f * v);
}
inline float scrollerZ(float v) {
    const float d = v - 0.5f;
    return 6.0f * (1.0f - std::cos(6.2831855f * (d * d)));
}

// The path parameter of the first character at scene time t: it travels at 0.35 per second,
// with a wobble.
inline float scrollerStart(float t) {
    return 0.35f * t - 0.04f * std::cos(4.0f * t);
}

// The quad of a character whose left edge lies at v; its right edge is one pitch lower, where
// the next character's left edge lies, so the glyphs form one continuous ribbon. The glyph's
// lower edge lies at the larger y.
inline GlyphQuad scrollerQuad(float v, float t, uint8_t code) {
    const float w = v - scrollerPitch;
    const float halfHeight = 0.8f;
    const float xv = scrollerX(v), yv = scrollerY(v, t), zv = scrollerZ(v);
    const float xw = scrollerX(w), yw = scrollerY(w, t), zw = scrollerZ(w);
    return {{xv, yv + halfHeight, zv},
            {xv, yv - halfHeight, zv},
            {xw, yw - halfHeight, zw},
            {xw, yw + halfHeight, zw},
            code};
}

// Calls `visit`(index, v, const GlyphQuad&) for every non-space character of `text` (len bytes)
// inside the drawing window at scene time t, in text order. Character i sits i pitches below
// the first; its parameter is wrapped downwards by the text's whole length until it lies below
// 1, so the text starts over one pitch after its last character; a character still below the
// window waits. The offsets and the wrap are worked in double precision from the first
// character's float parameter: a running float subtraction would let the spacing drift with the
// scene time until, after an hour, the text's end overlapped its restart.
template <typename Visit>
void forEachScrollerGlyph(const char* text, int len, float t, Visit visit) {
    const double span = double(len) * double(scrollerPitch);
    const double first = scrollerStart(t);
    for (int i = 0; i < len; ++i) {
        double u = first - double(i) * double(scrollerPitch);
        if (u >= 1.0) u -= std::floor((u - 1.0) / span + 1.0) * span;
        const float v = float(u);
        if (v >= scrollerPitch && v <= 1.0f && text[i] != ' ')
            visit(i, v, scrollerQuad(v, t, uint8_t(text[i])));
    }
}
