// Edge smoothing for a picture of one sample per pixel, in one full-screen draw (a morphological
// filter): where a pixel and its four side neighbours are two flat colours, a polygon's edge in
// one sample, the pixel takes a share of the other colour by the pattern its eight neighbours
// make. The shares are those that bring the pixels closest, by least squares, to the show's own
// four-sample frames: `vantrel-bench --fit-smoothing` fits them and prints the table. Flat areas
// and texture detail (neighbourhoods of more levels, which more samples leave as they are too)
// keep their colour. A walk along the edge to find where a pixel sits on a staircase's step came
// about 0.3 dB closer still, but doubled the draw's cost on the software rasterizer.
#include "platform/gfx/device.h"

namespace {

constexpr const char* smoothingSource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;

const vec3 toLuma = vec3(0.299, 0.587, 0.114);

// The share of the other colour by the neighbours that have it: bit 0 north, 1 west, 2 east,
// 3 south, 4 north-west, 5 north-east, 6 south-west, 7 south-east.
const float patternShares[256] = float[256](
    0.000, 0.056, 0.033, 0.032, 0.055, 0.138, 0.000, 0.000, 0.059, 0.000, 0.223, 0.000,
    0.048, 0.000, 0.000, 0.000, 0.000, 0.004, 0.004, 0.117, 0.125, 0.363, 0.000, 0.000,
    0.228, 0.000, 0.259, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.003, 0.254, 0.230,
    0.003, 0.125, 0.000, 0.000, 0.374, 0.000, 0.278, 0.000, 0.318, 0.000, 0.000, 0.000,
    0.000, 0.057, 0.000, 0.306, 0.004, 0.431, 0.004, 0.263, 0.000, 0.000, 0.000, 0.000,
    0.000, 0.000, 0.000, 0.000, 0.000, 0.281, 0.003, 0.376, 0.242, 0.000, 0.000, 0.000,
    0.004, 0.000, 0.112, 0.000, 0.206, 0.000, 0.000, 0.000, 0.000, 0.002, 0.056, 0.416,
    0.000, 0.000, 0.000, 0.000, 0.011, 0.000, 0.315, 0.373, 0.000, 0.000, 0.000, 0.000,
    0.000, 0.005, 0.000, 0.004, 0.000, 0.138, 0.001, 0.000, 0.001, 0.009, 0.135, 0.125,
    0.002, 0.031, 0.046, 0.199, 0.000, 0.082, 0.049, 0.045, 0.000, 0.439, 0.017, 0.415,
    0.000, 0.073, 0.326, 0.309, 0.000, 0.429, 0.359, 0.556, 0.000, 0.242, 0.228, 0.000,
    0.003, 0.294, 0.000, 0.000, 0.004, 0.000, 0.327, 0.000, 0.118, 0.000, 0.000, 0.000,
    0.000, 0.000, 0.004, 0.019, 0.000, 0.002, 0.001, 0.007, 0.001, 0.000, 0.018, 0.000,
    0.014, 0.000, 0.000, 0.122, 0.000, 0.044, 0.000, 0.000, 0.053, 0.311, 0.000, 0.000,
    0.017, 0.000, 0.000, 0.000, 0.419, 0.353, 0.000, 0.000, 0.000, 0.013, 0.000, 0.286,
    0.033, 0.064, 0.004, 0.318, 0.000, 0.004, 0.000, 0.291, 0.340, 0.349, 0.222, 0.603,
    0.000, 0.000, 0.005, 0.000, 0.018, 0.000, 0.008, 0.000, 0.052, 0.000, 0.430, 0.000,
    0.302, 0.000, 0.315, 0.000, 0.000, 0.000, 0.045, 0.281, 0.000, 0.000, 0.031, 0.235,
    0.040, 0.006, 0.046, 0.330, 0.240, 0.272, 0.349, 0.574, 0.000, 0.000, 0.000, 0.000,
    0.042, 0.345, 0.009, 0.248, 0.093, 0.067, 0.470, 0.266, 0.065, 0.287, 0.376, 0.679,
    0.000, 0.000, 0.000, 0.017, 0.000, 0.009, 0.034, 0.285, 0.000, 0.003, 0.003, 0.130,
    0.000, 0.079, 0.388, 0.684);

void main() {
    ivec2 size = textureSize(tex, 0);
    ivec2 last = size - 1;
    ivec2 at = ivec2(uv * vec2(size));
    // The nearest texel by the sampler, not texelFetch: the same texels, for about two thirds of
    // the cost on the software rasterizer.
    vec3 centre = texture(tex, uv).rgb;
    colour = vec4(centre, 1.0);
    if (at.x < 1 || at.y < 1 || at.x >= last.x || at.y >= last.y) return;
    vec3 n = textureOffset(tex, uv, ivec2(0, -1)).rgb;
    vec3 w = textureOffset(tex, uv, ivec2(-1, 0)).rgb;
    vec3 e = textureOffset(tex, uv, ivec2(1, 0)).rgb;
    vec3 s = textureOffset(tex, uv, ivec2(0, 1)).rgb;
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
    vec3 nw = textureOffset(tex, uv, ivec2(-1, -1)).rgb;
    vec3 ne = textureOffset(tex, uv, ivec2(1, -1)).rgb;
    vec3 sw = textureOffset(tex, uv, ivec2(-1, 1)).rgb;
    vec3 se = textureOffset(tex, uv, ivec2(1, 1)).rgb;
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
