// Colour words of the effects.
#pragma once

#include <cstdint>

// A channel computed from a value between 0 and 1: the truncation toward zero of 255 x value.
inline uint32_t colourChannel(float value) {
    return static_cast<uint32_t>(255.0f * value);
}

// 0xAARRGGBB from four channels of 0..255.
inline uint32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}
