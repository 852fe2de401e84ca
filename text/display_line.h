// The display line: the current title and the time it has been playing, one glyph slot per
// character, drawn upside down into the display texture (the model's screen maps v upwards).
#pragma once

#include <cmath>
#include <cstddef>

#include "text/text.h"

constexpr int displaySlotCount = 33;     // slots examined per frame
constexpr int displayMarqueeLength = 26; // lines this long or longer run as a marquee
// Room for the longest title and any minutes count; longer text is cut, never overrun.
constexpr size_t displayLineCapacity = 96;

// Formats " %s  %2d:%02d " from the title and the elapsed seconds (truncated to whole
// seconds) into `line` and returns its length.
int formatDisplayLine(const char* title, float elapsed, char (&line)[displayLineCapacity]);

// Calls `visit`(const GlyphQuad&) for every non-space slot of the line at scene time t, in slot
// order. Lines up to 25 characters stand still, centred on x = 0; longer ones run through 33
// slots at 2.4 characters per second. The glyph's lower edge lies at the larger y.
template <typename Visit>
void forEachDisplayLineGlyph(const char* line, int n, float t, Visit visit) {
    const float pitch = 0.06f, width = 0.05f, top = 0.6f, bottom = 0.65f;
    const float half = (float(n) * pitch - 0.01f) * 0.5f;
    const float s = 2.4f * t;
    for (int i = 0; i < displaySlotCount; ++i) {
        float x = float(i) * pitch - half;
        char c;
        if (n < displayMarqueeLength) {
            if (i >= n) break;
            c = line[i];
        } else {
            x = x - std::fmod(s, 1.0f) * pitch;
            c = line[(int(s) + i) % n];
        }
        if (c == ' ') continue;
        visit(GlyphQuad{{x, bottom, 0.0f},
                        {x, top, 0.0f},
                        {x + width, top, 0.0f},
                        {x + width, bottom, 0.0f},
                        uint8_t(c)});
    }
}
