// Edge smoothing for a picture of one sample per pixel, in one full-screen draw (a morphological
// filter): where a pixel and its four side neighbours are two flat colours, a polygon's edge in
// one sample, the pixel takes a share of the other colour by the pattern its eight neighbours
// make. The shares are those that bring the pixels closest, by least squares, to the show's own
// four-sample frames (fitted on frames from 8 s to 2 minutes in). Flat areas and texture detail
// (neighbourhoods of more levels, which more samples leave as they are too) keep their colour.
// A walk along the edge to find where a pixel sits on a staircase's step came about 0.3 dB
// closer still, but doubled the draw's cost on the software rasterizer.
#include "platform/gfx/device.h"

namespace {

constexpr const char* smoothingSource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;

const vec3 toLuma = vec3(0.299, 0.587, 0.114);

// The share of the other colour by the neighbours that have it: bit 0 north, 1 west, 2 east,
// 3 south, 4 north-west, 5 north-east, 6 south-west, 7 south-east.
const float patternShares[256] = float[256](
    0.0, 0.054, 0.034, 0.031, 0.057, 0.143, 0.0, 0.0, 0.057, 0.0, 0.22, 0.0, 0.033, 0.0, 0.0, 0.0,
    0.0, 0.004, 0.004, 0.119, 0.12, 0.344, 0.0, 0.0, 0.213, 0.0, 0.258, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.003, 0.253, 0.223, 0.003, 0.126, 0.0, 0.0, 0.374, 0.0, 0.278, 0.0, 0.367, 0.0, 0.0, 0.0,
    0.0, 0.058, 0.001, 0.304, 0.01, 0.43, 0.001, 0.273, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.293, 0.003, 0.366, 0.237, 0.0, 0.0, 0.0, 0.004, 0.0, 0.114, 0.0, 0.196, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.057, 0.417, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.315, 0.343, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.012, 0.0, 0.138, 0.0, 0.0, 0.0, 0.007, 0.134, 0.13, 0.01, 0.034, 0.064, 0.201, 0.0,
    0.082, 0.046, 0.05, 0.0, 0.442, 0.016, 0.373, 0.0, 0.069, 0.33, 0.329, 0.0, 0.426, 0.269,
    0.544, 0.0, 0.251, 0.19, 0.0, 0.004, 0.299, 0.0, 0.0, 0.004, 0.0, 0.329, 0.0, 0.12, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.002, 0.022, 0.001, 0.006, 0.0, 0.0, 0.005, 0.006, 0.007, 0.162, 0.014, 0.0,
    0.0, 0.122, 0.0, 0.036, 0.0, 0.0, 0.053, 0.312, 0.0, 0.0, 0.017, 0.0, 0.0, 0.0, 0.421, 0.347,
    0.0, 0.0, 0.0, 0.012, 0.0, 0.286, 0.019, 0.065, 0.002, 0.285, 0.0, 0.004, 0.0, 0.282, 0.306,
    0.321, 0.12, 0.457, 0.0, 0.0, 0.003, 0.0, 0.016, 0.0, 0.006, 0.0, 0.053, 0.0, 0.429, 0.0,
    0.301, 0.0, 0.321, 0.0, 0.0, 0.0, 0.046, 0.316, 0.0, 0.0, 0.014, 0.359, 0.033, 0.006, 0.046,
    0.321, 0.231, 0.251, 0.321, 0.499, 0.0, 0.0, 0.0, 0.0, 0.047, 0.339, 0.012, 0.226, 0.097,
    0.065, 0.461, 0.279, 0.062, 0.299, 0.367, 0.713, 0.0, 0.0, 0.0, 0.006, 0.0, 0.005, 0.033,
    0.309, 0.0, 0.003, 0.003, 0.132, 0.007, 0.084, 0.39, 0.685);

void main() {
    ivec2 size = textureSize(tex, 0);
    ivec2 last = size - 1;
    ivec2 at = ivec2(uv * vec2(size));
    vec3 centre = texelFetch(tex, at, 0).rgb;
    colour = vec4(centre, 1.0);
    if (at.x < 1 || at.y < 1 || at.x >= last.x || at.y >= last.y) return;
    vec3 n = texelFetch(tex, at + ivec2(0, -1), 0).rgb;
    vec3 w = texelFetch(tex, at + ivec2(-1, 0), 0).rgb;
    vec3 e = texelFetch(tex, at + ivec2(1, 0), 0).rgb;
    vec3 s = texelFetch(tex, at + ivec2(0, 1), 0).rgb;
    float m = dot(centre, toLuma);
    vec4 l = vec4(dot(n, toLuma), dot(w, toLuma), dot(e, toLuma), dot(s, toLuma));
    float lo = min(m, min(min(l.x, l.y), min(l.z, l.w)));
    float hi = max(m, max(max(l.x, l.y), max(l.z, l.w)));
    float contrast = hi - lo;
    // Two flat colours: every brightness lies near the darkest or the brightest.
    vec4 fromExtremes = min(l - lo, hi - l);
    float spread = max(min(m - lo, hi - m),
                       max(max(fromExtremes.x, fromExtremes.y), max(fromExtremes.z, fromExtremes.w)));
    if (contrast < 0.0625 || spread > 0.2 * contrast) return;
    float middle = 0.5 * (lo + hi);
    bool high = m > middle;
    vec3 nw = texelFetch(tex, at + ivec2(-1, -1), 0).rgb;
    vec3 ne = texelFetch(tex, at + ivec2(1, -1), 0).rgb;
    vec3 sw = texelFetch(tex, at + ivec2(-1, 1), 0).rgb;
    vec3 se = texelFetch(tex, at + ivec2(1, 1), 0).rgb;
    vec4 d = vec4(dot(nw, toLuma), dot(ne, toLuma), dot(sw, toLuma), dot(se, toLuma));
    vec4 side = vec4(notEqual(greaterThan(l, vec4(middle)), bvec4(high)));
    vec4 diagonal = vec4(notEqual(greaterThan(d, vec4(middle)), bvec4(high)));
    float sides = dot(side, vec4(1.0)), diagonals = dot(diagonal, vec4(1.0));
    if (sides + diagonals == 0.0) return;
    vec3 across = sides > 0.0
        ? (side.x * n + side.y * w + side.z * e + side.w * s) / sides
        : (diagonal.x * nw + diagonal.y * ne + diagonal.z * sw + diagonal.w * se) / diagonals;
    int pattern = int(dot(side, vec4(1.0, 2.0, 4.0, 8.0)) +
                      dot(diagonal, vec4(16.0, 32.0, 64.0, 128.0)));
    colour = vec4(mix(centre, across, patternShares[pattern]), 1.0);
}
)";

} // namespace

bool gfxDrawSmoothedPicture(GLuint texture, const GfxRect& r, bool flipRows) {
    return gfxDrawPicture(gfxDevice.smoothedPicture, "the edge smoothing", smoothingSource, texture,
                          r, flipRows, false);
}
