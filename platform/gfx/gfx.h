// The graphics device: Direct3D 9's meaning over OpenGL 3.3 core.
//
// Every drawing pass draws through these calls and nothing else; no code above this layer sees
// OpenGL or its conventions. The calls are main-thread only and mirror the device operations the
// passes name (render target, clear, transforms, render and sampler states, texture of stage 0,
// vertex format, programs, draws from client memory).
//
// Conventions kept from Direct3D 9 (each implemented in one place inside the layer):
// - Matrices are row-major Mat4 for row vectors (math.h); world x view x projection.
// - Clip-space z runs 0..1. Depth buffers have 24 bits with 8 stencil bits.
// - Targets keep Direct3D's row order: row 0 is the top of the picture (clip y = +1) and is what
//   texture v = 0 samples; a read-back is top-down.
// - Winding is judged as seen on the screen; the default culls counter-clockwise triangles.
// - Pixel centres sit on whole coordinates (Direct3D 9's rule), half a pixel up and left of GL's.
// - Colours are 0xAARRGGBB words, in vertices and in textures the program fills.
//
// Defaults until a pass sets otherwise (those of a fresh Direct3D 9 device): depth test and depth
// writes on; stencil off; cull counter-clockwise; blending off with factors one / zero; fog off,
// mode none, density 1, colour black; lighting on (the program turns it off once; vertex colours
// are used as they are either way, since no pass draws lit geometry); point sprites and point
// scaling off, point size 1, scale factors 1, 0, 0; sampler 0 point filtering for magnification and
// minification, no mip filtering, wrap addressing; stage 0 colour = texture x vertex colour,
// alpha = texture alpha, and both from the vertex when no texture is set; no programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

struct SDL_Window;

struct GfxTexture;
struct GfxSurface;
struct GfxMesh;
struct GfxVertexProgram;
struct GfxPixelProgram;

// ---- context ------------------------------------------------------------------------------

struct GfxConfig {
    int backBufferWidth = 1024;
    int backBufferHeight = 768;
    int multiSamples = 4; // at most this many samples per pixel: 4, 2 or 1
};

// Creates the device on an SDL window (which must have been created with SDL_WINDOW_OPENGL).
// On failure returns false with the reason in `error`.
bool gfxCreateOnWindow(SDL_Window* window, const GfxConfig& config, std::string& error);
// Creates the device without any window, through EGL without a surface (tests and tools).
bool gfxCreateHeadless(const GfxConfig& config, std::string& error);
// Ends the device and the context (used by tests that create several devices in one process).
// Creation faults asked for and not yet met end with it.
void gfxDestroy();

// The kinds of object whose creation can fail on a driver short of memory or limits.
enum class GfxObjectKind {
    ProgramLink,  // a vertex and a pixel program linked as a pair (gfxLinkPrograms, or a draw)
    RenderTarget, // a texture that is a render target
    Texture,      // a texture that is no render target
};
// Makes a creation of that kind fail as a driver's refusal would (tests make each start-up fault
// this way): the one after `after` more that succeed. The link then reports that the programs do
// not link, the texture call returns null. Asked before a device is created, it holds for that
// device; gfxDestroy forgets what is not yet met.
void gfxFailCreation(GfxObjectKind kind, int after = 0);

// ---- targets and frames -------------------------------------------------------------------

// The back buffer: an offscreen target of the configured size with its samples per pixel, the
// most the driver gives up to the configured count (4, then 2, then none). Without multisampling,
// on a window whose drawable is its size (and that has depth and stencil), it is the window's own
// framebuffer, so that a present copies nothing; a present after a resize chooses again.
GfxSurface* gfxBackBuffer();
// The samples per pixel the back buffer has: 4, 2 or 1 (no multisampling).
int gfxBackBufferSamples();
// Makes the back buffer anew with at most `samples` per pixel (4, 2 or 1), keeping its surface
// (so gfxBackBuffer() stays valid); its picture is lost. Returns the count it has now.
int gfxSetBackBufferSamples(int samples);
// Edge smoothing (off by default): a back buffer of one sample per pixel is resolved through a
// filter that smooths its polygon edges, in one full-screen draw, so that the picture presented
// (and read back) comes close to one of 4 samples. With more samples it changes nothing.
void gfxSetEdgeSmoothing(bool on);
bool gfxEdgeSmoothing();
// Render target 0. Setting it sets the viewport to the whole target and selects the target's
// own depth-stencil buffer (every target has one of its size).
void gfxSetRenderTarget(GfxSurface* target);
// Clears colour, depth and stencil of the whole current target (flags 7).
void gfxClear(uint32_t colour, float depth, uint32_t stencil);
// Pixels of a target, row 0 at the top.
struct GfxRect {
    int x, y, width, height;
};
// Clears depth and stencil of the whole current target but colour only within the rectangles:
// for a frame whose first draw covers the rest with opaque colour, the same picture for less.
void gfxClearColourWithin(const GfxRect* rects, int count, uint32_t colour, float depth,
                          uint32_t stencil);
void gfxBeginScene();
// Ends the scene and hands what it drew to the driver at once (glFlush), so that the rasterizer
// starts on it while the processor records what comes next.
void gfxEndScene();
// Resolves the back buffer and shows it on the window, scaled with its aspect kept (black bars
// where the window's shape differs), synchronised with the vertical retrace. Headless: resolves
// only, so that a read-back sees the presented picture.
void gfxPresent();
// The same, made later: the picture is resolved and shown when the back buffer is next set as the
// render target, cleared or drawn while current, read back, remade, finished (gfxFinish) or when
// gfxCompletePresent is called, whichever comes first. A frame that draws into another target
// first then has that drawing queued before the driver is waited for (the resolve reads the
// picture, so it waits until the picture is drawn): the rasterizer goes on from the one to the
// other. On the page, whose canvas shows what a frame's callback leaves there, it is gfxPresent.
void gfxPresentLater();
// Makes a present that gfxPresentLater left pending now (nothing when none is).
void gfxCompletePresent();
// A rehearsal (start-up warms the driver with it): the draws between the two calls are made as
// usual, but afterwards every state a pass can set (render and sampler states, transforms,
// texture, programs, vertex format, render target) is as it was before, and the back buffer is
// resolved, onto the window too, without being shown; the driver's work is waited for.
void gfxBeginRehearsal();
void gfxEndRehearsal();
// Reads a target back as top-down RGBA bytes (4 per pixel, row 0 = top of the picture). For the
// back buffer this is the resolved picture of the last present (alpha 255: it has no alpha); on
// a window without multisampling, which shows the back buffer itself, it is the back buffer as it
// is now. Any texture's surface can be read, render target or not.
void gfxReadTarget(GfxSurface* target, std::vector<uint8_t>& rgba, int& width, int& height);

// ---- transforms and states ----------------------------------------------------------------

enum class GfxTransform { World, View, Projection };
enum class GfxCull { None, Clockwise, CounterClockwise };
enum class GfxBlend { Zero, One, SourceAlpha, InverseSourceAlpha };
enum class GfxFilter { Point, Linear };
// The stencil as a mark: Mark sets it on every sample a draw writes, OutsideMark keeps a draw off
// the marked samples (as if drawn first and overdrawn by the marking draws), Off ignores it. The
// clears reset it.
enum class GfxStencil { Off, Mark, OutsideMark };

void gfxSetTransform(GfxTransform which, const Mat4& matrix);
void gfxSetDepthTest(bool on);
void gfxSetDepthWrite(bool on);
void gfxSetCullMode(GfxCull mode);
void gfxSetStencil(GfxStencil mode);
void gfxSetAlphaBlend(bool on);
void gfxSetBlendFactors(GfxBlend source, GfxBlend destination);
void gfxSetLighting(bool on);
// Fog belongs to the fixed-function emulation; programs compute their own (as shader model 3
// programs do on Direct3D).
void gfxSetFog(bool on);
// Table fog, exponential-squared: a pixel at eye-space depth D keeps exp(-(density D)^2) of its
// colour and takes the rest of the fog colour (black).
void gfxSetFogExp2(float density);
void gfxSetPointSprites(bool on);
// Point scaling on: diameter in pixels = viewport height x size x sqrt(1 / (a + b D + c D^2)),
// D the eye distance.
void gfxSetPointScale(bool on, float a, float b, float c);
void gfxSetPointSize(float size);
void gfxSetSamplerFilter(GfxFilter magnification, GfxFilter minification);

// ---- textures -----------------------------------------------------------------------------

struct GfxSurfaceDesc {
    uint32_t width, height;
};

struct GfxLockedRect {
    uint32_t* texels; // 0xAARRGGBB words, row 0 = top (texture v = 0)
    int pitch;        // bytes from one row to the next
};

// An A8R8G8B8 texture with one level; a render target when asked (it then has its own depth-
// stencil buffer of the same size, single-sample). Null when the driver cannot make it, with the
// reason in `error` when given (else on standard error).
GfxTexture* gfxCreateTexture(uint32_t width, uint32_t height, bool renderTarget,
                             std::string* error = nullptr);
GfxLockedRect gfxLockTexture(GfxTexture* texture);
void gfxUnlockTexture(GfxTexture* texture);
// Decodes PNG bytes (any colour type: RGBA, grey, palette with transparency, ...) into a texture
// of the image's own size, the whole image over texture coordinates 0 to 1, image row 0 at v = 0.
// Returns null with the reason in `error` when the bytes do not decode.
GfxTexture* gfxCreateTextureFromPng(const uint8_t* bytes, size_t size, std::string& error);
// The same from an image already decoded (pngDecodeRgba of platform/png: top-down RGBA bytes), so
// that decoding can run on another thread. Null as gfxCreateTexture.
GfxTexture* gfxCreateTextureFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height,
                                     std::string* error = nullptr);
// Level 0 of a texture as a surface (a render target for render-target textures).
GfxSurface* gfxTextureSurface(GfxTexture* texture);
GfxSurfaceDesc gfxSurfaceDesc(const GfxSurface* surface);
// Texture of stage 0; null for none.
void gfxSetTexture(GfxTexture* texture);

// ---- vertex formats and draws -------------------------------------------------------------

// Fixed vertex layouts (offsets in bytes):
// PositionDiffuse        x y z (0), colour (12)                       16 bytes
// PositionDiffuseTex     x y z (0), colour (12), u v (16)             24 bytes
// PositionNormal         x y z (0), nx ny nz (12)                     24 bytes
// PositionNormalTex      x y z (0), nx ny nz (12), u v (24)           32 bytes
// Programs read them as attribute 0 = position, 1 = normal, 2 = colour (vec4, 0..1, r g b a),
// 3 = texture coordinate.
enum class GfxVertexFormat {
    PositionDiffuse,
    PositionDiffuseTex,
    PositionNormal,
    PositionNormalTex
};
enum class GfxPrimitive { TriangleList, TriangleFan, PointList };

// The PositionDiffuse layout.
struct ColorVertex {
    float x, y, z;
    uint32_t colour; // 0xAARRGGBB
};
static_assert(sizeof(ColorVertex) == 16);

void gfxSetVertexFormat(GfxVertexFormat format);
// Draws primitiveCount primitives from client memory (the bytes are copied before returning).
void gfxDrawUP(GfxPrimitive primitive, int primitiveCount, const void* vertices, int stride);
// Indexed triangle list with 32-bit indices from client memory.
void gfxDrawIndexedUP(GfxPrimitive primitive, int minVertexIndex, int vertexCount,
                      int primitiveCount, const uint32_t* indices, const void* vertices,
                      int stride);

// ---- meshes -------------------------------------------------------------------------------

// A mesh of PositionNormalTex vertices and 16-bit indices, all faces in subset 0.
GfxMesh* gfxCreateMesh(int faceCount, int vertexCount);
void* gfxLockMeshVertices(GfxMesh* mesh);    // vertexCount x 32 bytes
uint16_t* gfxLockMeshIndices(GfxMesh* mesh); // faceCount x 3 indices
void gfxUnlockMeshVertices(GfxMesh* mesh);
void gfxUnlockMeshIndices(GfxMesh* mesh);
// Draws the subset with the current states, programs and vertex format of the mesh.
void gfxDrawMeshSubset(GfxMesh* mesh, int subset);

// ---- programs and their constant tables ---------------------------------------------------

// GLSL programs. The source is the body of a "#version 330 core" shader (the layer adds the
// version line). A vertex program writes gl_Position in Direct3D clip space (z from 0 to w, y up);
// the layer maps it to the current target. Matrices are set so that `v * m` in GLSL is the row
// vector v times the Mat4. Returns null with the driver's log in `error` when it does not compile.
GfxVertexProgram* gfxCreateVertexProgram(const char* source, std::string& error);
GfxPixelProgram* gfxCreatePixelProgram(const char* source, std::string& error);
// Links a pair now (pairs are otherwise linked on their first draw and cached), so that start-up
// can report a pair that does not link: false with the driver's log in `error`. A pair that does
// not link draws nothing (its log goes to standard error once).
bool gfxLinkPrograms(GfxVertexProgram* vertex, GfxPixelProgram* pixel, std::string& error);
// Vertex programs declare their inputs at the format's locations, e.g.
// `layout(location = 0) in vec3 position;` (inputs named position, normal, colour and texCoord
// get those locations without a layout). A uniform declared in both programs is one value.
// Null returns to the fixed-function emulation for that stage. Both must be set together; with
// only one set, draws use the fixed-function emulation.
void gfxSetVertexProgram(GfxVertexProgram* program);
void gfxSetPixelProgram(GfxPixelProgram* program);
// Constant tables: by the names the programs declare. A name the program does not declare is
// ignored. Values stay with the program until set again.
void gfxSetVertexMatrix(GfxVertexProgram* program, const char* name, const Mat4& value);
void gfxSetVertexFloat(GfxVertexProgram* program, const char* name, float value);
void gfxSetPixelMatrix(GfxPixelProgram* program, const char* name, const Mat4& value);
void gfxSetPixelFloat(GfxPixelProgram* program, const char* name, float value);
void gfxSetPixelBool(GfxPixelProgram* program, const char* name, bool value);
// Pixel programs sample stage 0 through a `uniform sampler2D tex;`.

// ---- statistics (tests and the benchmark) -------------------------------------------------

struct GfxStats {
    uint64_t presents;          // gfxPresent calls since creation
    uint64_t draws;             // draw calls made by the passes
    uint64_t glDraws;           // draws issued to OpenGL after merging
    uint64_t nonFiniteVertices; // vertices with a NaN or infinite position, while checking
};
GfxStats gfxStats();
// When on, every vertex drawn from client memory or written into a mesh has its position checked
// and the non-finite ones counted in GfxStats (for long test runs; off by default).
void gfxCheckVertices(bool on);
// Waits until OpenGL has finished all work (for timing).
void gfxFinish();
