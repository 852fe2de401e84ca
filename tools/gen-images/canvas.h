// Float canvases for the image generator: premultiplied colour, supersampled shading, and the
// conversions to the PNG layouts the intro embeds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/png/png.h"

// Premultiplied colour, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// From straight channels 0..1.
inline Colour solid(float r, float g, float b, float a = 1) {
    return {r * a, g * a, b * a, a};
}
// Porter-Duff "over": top in front of bottom.
inline Colour over(Colour top, Colour bottom) {
    float k = 1 - top.a;
    return {top.r + bottom.r * k, top.g + bottom.g * k, top.b + bottom.b * k, top.a + bottom.a * k};
}
inline Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

struct Canvas {
    int width = 0, height = 0;
    std::vector<Colour> pixels; // rows top-down

    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
    Colour& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Colour& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Shades the pixels of [x0, x0 + w) x [y0, y0 + h) with `shade(x, y)` averaged over a grid of
// sx x sy samples per pixel (x, y in pixel units, the image's top-left corner at 0, 0), laid
// over what the pixel holds.
template <class Shade>
void paint(Canvas& canvas, int x0, int y0, int w, int h, int sx, int sy, Shade shade) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Colour sum;
            for (int j = 0; j < sy; ++j)
                for (int i = 0; i < sx; ++i) {
                    Colour c = shade(x + (i + 0.5) / sx, y + (j + 0.5) / sy);
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                }
            float n = 1.0f / float(sx * sy);
            Colour& p = canvas.at(x, y);
            p = over({sum.r * n, sum.g * n, sum.b * n, sum.a * n}, p);
        }
}

// 8-bit RGBA with straight alpha (colour of a fully transparent pixel is black).
PngImage toRgba(const Canvas& canvas);
// 8-bit grey from the red channel over black, the rows in reverse order when `upsideDown`.
PngImage toGrey(const Canvas& canvas, bool upsideDown);

inline uint8_t toByte(float v) {
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return uint8_t(v * 255 + 0.5f);
}
