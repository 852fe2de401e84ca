// Edge smoothing for a picture of one sample per pixel, in one full-screen draw of five taps (a
// morphological filter): where a pixel and its four neighbours are two flat colours, a polygon's
// edge in one sample, the pixel takes a share of the neighbours across the edge by their pattern:
// a little on a straight run, more at a corner of the staircase, most for a lone pixel. The
// shares are the mean coverage that four samples give those patterns in the show's own frames.
// Flat areas and texture detail (neighbourhoods of more levels, which more samples leave as they
// are too) keep their colour. The software rasterizer pays for every instruction at every pixel,
// branches and all, so the filter looks no further than the four neighbours.
#include "platform/gfx/device.h"

namespace {

constexpr const char* smoothingSource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;

const vec3 toLuma = vec3(0.299, 0.587, 0.114);

void main() {
    vec3 centre = texture(tex, uv).rgb;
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
    bool twoColours = contrast >= 0.0625 && spread <= 0.1 * contrast;
    // The neighbours of the other colour, and their pattern.
    float middle = 0.5 * (lo + hi);
    vec4 other = vec4(notEqual(greaterThan(l, vec4(middle)), bvec4(m > middle)));
    float count = dot(other, vec4(1.0));
    vec3 across = (other.x * n + other.y * w + other.z * e + other.w * s) / max(count, 1.0);
    bool corner = other.x != other.w;
    float share = count == 1.0 ? 0.045
                : count == 2.0 ? (corner ? 0.29 : 0.07)
                : count == 3.0 ? 0.33
                : count == 4.0 ? 0.53 : 0.0;
    colour = vec4(mix(centre, across, twoColours ? share : 0.0), 1.0);
}
)";

} // namespace

bool gfxDrawSmoothedPicture(GLuint texture, const GfxRect& r, bool flipRows) {
    return gfxDrawPicture(gfxDevice.smoothedPicture, "the edge smoothing", smoothingSource, texture,
                          r, flipRows, false);
}
