// The one switch between the two OpenGL dialects the layer speaks: OpenGL 3.3 core on the
// desktop (through libepoxy) and OpenGL ES 3.0 in the browser (WebGL 2). Everything else in the
// layer uses only their common part; what differs is named here once.
//
// - The shaders' first lines: the version, and on ES the precision (highp, as the desktop's).
// - Point sprites: the desktop enables program point sizes and chooses the sprites' texture
//   origin (GL_POINT_SPRITE_COORD_ORIGIN, turned over with the clip origin for a target drawn on
//   the window). ES has program point sizes always and its origin fixed at the upper left; it
//   never draws on the window itself, so its shaders turn gl_PointCoord over instead
//   (vantrelPointCoord), giving the same sprite.
// - The clip origin (glClipControl) exists only on the desktop, where a back buffer may be drawn
//   on the window itself when the driver can turn the origin over.
// - Depth clear and range: the double forms are the desktop's, the float ones ES's.
// - The version a context must have: 3.3 (core) on the desktop, 3.0 on ES.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#ifdef __EMSCRIPTEN__
inline constexpr bool glIsEs = true;
inline constexpr int glVersionNeeded = 30; // major x 10 + minor
inline int glContextVersion() {
    return 30; // WebGL 2 is OpenGL ES 3.0; the context exists only where it is given
}
inline constexpr const char* glslPrelude = "#version 300 es\n"
                                           "precision highp float;\n"
                                           "precision highp int;\n"
                                           "#define vantrelPointCoord "
                                           "vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y)\n";
inline bool glCanTurnClipOrigin() {
    return false;
}
inline void glSetTargetOrigin(bool /*onWindow*/) {}
inline void glSetPointDefaults() {}
inline void glSetClearDepth(float depth) {
    glClearDepthf(depth);
}
inline void glSetDepthRange01() {
    glDepthRangef(0.0f, 1.0f);
}
#else
inline constexpr bool glIsEs = false;
inline constexpr int glVersionNeeded = 33;
inline int glContextVersion() {
    return epoxy_gl_version();
}
inline constexpr const char* glslPrelude = "#version 330 core\n"
                                           "#define vantrelPointCoord gl_PointCoord\n";
inline bool glCanTurnClipOrigin() {
    return epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
}
// Sprites' texture (0, 0) is their top-left corner on the screen: GL's lower edge on a flipped
// target, its upper edge on the window.
inline void glSetTargetOrigin(bool onWindow) {
    glClipControl(onWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, onWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT);
}
inline void glSetPointDefaults() {
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
}
inline void glSetClearDepth(float depth) {
    glClearDepth(depth);
}
inline void glSetDepthRange01() {
    glDepthRange(0.0, 1.0);
}
#endif
