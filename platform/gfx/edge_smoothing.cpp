// Edge smoothing for a picture of one sample per pixel, in one full-screen draw (a morphological
// filter): where a pixel and its four side neighbours are two flat colours, a polygon's edge in
// one sample, the pixel takes a share of the other colour by the pattern its eight neighbours
// make, and on a step of a staircase by the step's length and its place on it, found by a short
// walk along the edge. The shares are those that bring the pixels closest, by least squares, to
// the show's own four-sample frames (fitted on frames 8 s to 2 minutes in). Flat areas and texture
// detail (neighbourhoods of more levels, which more samples leave as they are too) keep their
// colour. The software rasterizer skips a branch that no pixel of a block takes, so the walk is
// paid only where there are edges.
#include "platform/gfx/device.h"

namespace {

constexpr const char* smoothingSource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;

const vec3 toLuma = vec3(0.299, 0.587, 0.114);

// The share of the other colour by the neighbours that have it: bit 0 north, 1 west, 2 east,
// 3 south, 4 north-west, 5 north-east, 6 south-west, 7 south-east.
const float patternShares[256] = float[256](
    0.0, 0.0, 0.0, 0.031, 0.0, 0.143, 0.0, 0.0, 0.0, 0.0, 0.22, 0.0, 0.033, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.119, 0.0, 0.344, 0.0, 0.0, 0.0, 0.0, 0.258, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.223, 0.0, 0.126, 0.0, 0.0, 0.0, 0.0, 0.278, 0.0, 0.367, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.304,
    0.0, 0.43, 0.001, 0.273, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.366, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.114, 0.0, 0.196, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.417, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.315, 0.343, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.012, 0.0, 0.138, 0.0, 0.0,
    0.0, 0.007, 0.134, 0.13, 0.01, 0.034, 0.064, 0.201, 0.0, 0.0, 0.0, 0.05, 0.0, 0.442, 0.016,
    0.373, 0.0, 0.069, 0.33, 0.329, 0.0, 0.426, 0.269, 0.544, 0.0, 0.0, 0.0, 0.0, 0.0, 0.299, 0.0,
    0.0, 0.0, 0.0, 0.329, 0.0, 0.12, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.022, 0.0, 0.006, 0.0, 0.0,
    0.0, 0.006, 0.007, 0.162, 0.014, 0.0, 0.0, 0.122, 0.0, 0.0, 0.0, 0.0, 0.0, 0.312, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.421, 0.347, 0.0, 0.0, 0.0, 0.0, 0.0, 0.286, 0.0, 0.065, 0.002, 0.285,
    0.0, 0.004, 0.0, 0.282, 0.306, 0.321, 0.12, 0.457, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.006, 0.0,
    0.0, 0.0, 0.429, 0.0, 0.301, 0.0, 0.321, 0.0, 0.0, 0.0, 0.0, 0.316, 0.0, 0.0, 0.014, 0.359,
    0.0, 0.006, 0.046, 0.321, 0.231, 0.251, 0.321, 0.499, 0.0, 0.0, 0.0, 0.0, 0.0, 0.339, 0.012,
    0.226, 0.0, 0.065, 0.461, 0.279, 0.062, 0.299, 0.367, 0.713, 0.0, 0.0, 0.0, 0.006, 0.0, 0.005,
    0.033, 0.309, 0.0, 0.003, 0.003, 0.132, 0.007, 0.084, 0.39, 0.685);

// A pixel with one side neighbour of the other colour is on a step of a staircase. Its share by
// the step's length (up to 2, 4, 8 pixels, longer), its place from the nearer end (1 to 4 pixels)
// and how each end turns, the nearer first (0: the row across takes this pixel's colour, 1: this
// pixel's row takes the other colour, 2: no end within reach).
const float runShares[144] = float[144](
    0.033, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.018, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.012, 0.011, 0.0, 0.076, 0.068, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.004, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.014, 0.001, 0.005, 0.209, 0.128, 0.22,
    0.0, 0.0, 0.0, 0.009, 0.004, 0.006, 0.026, 0.056, 0.127, 0.0, 0.0, 0.0, 0.002, 0.006, 0.009,
    0.007, 0.04, 0.077, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.047);
const int reach = 4;

ivec2 last;
float lumaAt(ivec2 p) {
    return dot(texelFetch(tex, clamp(p, ivec2(0), last), 0).rgb, toLuma);
}

void main() {
    ivec2 size = textureSize(tex, 0);
    last = size - 1;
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
    float share = patternShares[pattern];
    if (sides == 1.0) {
        // Along the step both ways: while this pixel's row keeps its colour and the row across
        // the other, halfway between them on average.
        ivec2 toward = side.x > 0.0 ? ivec2(0, -1)
                     : side.y > 0.0 ? ivec2(-1, 0)
                     : side.z > 0.0 ? ivec2(1, 0) : ivec2(0, 1);
        ivec2 along = toward.yx * toward.yx;
        float otherLuma = dot(across, toLuma);
        int reachBack = reach + 1, reachOn = reach + 1, endBack = 2, endOn = 2;
        for (int i = reach; i >= 1; --i) {
            ivec2 back = at - i * along, on = at + i * along;
            float tBack = 0.5 * (lumaAt(back) + lumaAt(back + toward) - 2.0 * m) / (otherLuma - m);
            float tOn = 0.5 * (lumaAt(on) + lumaAt(on + toward) - 2.0 * m) / (otherLuma - m);
            if (tBack > 0.75 || tBack < 0.25) {
                reachBack = i;
                endBack = tBack > 0.75 ? 1 : 0;
            }
            if (tOn > 0.75 || tOn < 0.25) {
                reachOn = i;
                endOn = tOn > 0.75 ? 1 : 0;
            }
        }
        bool backNearer = reachBack <= reachOn;
        int stepLength = reachBack + reachOn - 1;
        int lengthBin = stepLength <= 2 ? 0 : stepLength <= 4 ? 1 : stepLength <= 8 ? 2 : 3;
        int place = min(min(reachBack, reachOn) - 1, 3);
        int ends = backNearer ? endBack * 3 + endOn : endOn * 3 + endBack;
        share = runShares[(lengthBin * 4 + place) * 9 + ends];
    }
    colour = vec4(mix(centre, across, share), 1.0);
}
)";

} // namespace

bool gfxDrawSmoothedPicture(GLuint texture, const GfxRect& r, bool flipRows) {
    return gfxDrawPicture(gfxDevice.smoothedPicture, "the edge smoothing", smoothingSource, texture,
                          r, flipRows, false);
}
