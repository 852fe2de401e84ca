// Direct3D 9's conventions over OpenGL, each in one place with its formula.
//
// Row order. Every target is a framebuffer object, and every draw is rendered upside-down in GL
// terms (clip y negated): GL row 0 of a target then holds the top row of the picture. Texture
// v = 0 is GL's t = 0, which is row 0 for rendered pictures and for uploaded images alike, and a
// read-back with glReadPixels is top-down as it comes. Only the final blit onto a window turns
// the picture over, since a window's row 0 is its bottom. A back buffer drawn on the window
// itself keeps the same clip mapping; the clip origin turned over (glClipControl) puts its row 0
// at the window's top, and its read-back is turned over on the processor.
//
// Winding. The flip mirrors the picture, so a triangle clockwise on the screen is
// counter-clockwise in GL's window coordinates: GL's front faces (GL_CCW) are Direct3D's
// clockwise ones.
//
// Depth. Direct3D's clip z runs from 0 to w, GL's from -w to w: z' = 2 z - w, which gives the same
// window depth z / w with glDepthRange(0, 1).
//
// Pixel centres. Direct3D 9 samples pixel (i, j) at the whole coordinate (i, j) of its screen
// space, GL at (i + 0.5, j + 0.5). Moving the geometry half a pixel right and down (in the
// picture) gives GL's samples what Direct3D's would see: x' = x + w / width, y' += w / height.
//
// Colours. 0xAARRGGBB words are the bytes B, G, R, A in memory on this little-endian machine.
// GL gets them turned into R, G, B, A (rgbaBytes), read as GL_RGBA with GL_UNSIGNED_BYTE, for
// texels and for vertex colours alike: the byte order both OpenGL 3.3 and OpenGL ES 3.0 take.
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gl_api.h"

// The vertex stage's last step, shared by the fixed-function programs and the passes' programs.
// vantrelTarget = (1 / width, 1 / height, width, height) of the current target.
inline constexpr const char* glslClipMapping = R"(
uniform vec4 vantrelTarget;
vec4 vantrelClipToGl(vec4 c) {
    return vec4(c.x + vantrelTarget.x * c.w, -c.y + vantrelTarget.y * c.w, 2.0 * c.z - c.w, c.w);
}
)";

// Which GL faces a Direct3D cull mode removes (0: culling off).
inline GLenum glCulledFace(GfxCull mode) {
    switch (mode) {
    case GfxCull::Clockwise:
        return GL_FRONT;
    case GfxCull::CounterClockwise:
        return GL_BACK;
    default:
        return 0;
    }
}

// An 0xAARRGGBB word as the one whose bytes in memory are R, G, B, A, and back (the same swap).
inline constexpr uint32_t rgbaBytes(uint32_t argb) {
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

inline void unpackColour(uint32_t argb, float rgba[4]) {
    rgba[0] = float((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(argb & 0xFF) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}
