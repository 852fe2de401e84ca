// The graphics layer's own state record and the pieces its files share. Not for code above the
// layer: nothing outside platform/gfx includes this header.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gl_api.h"

struct GfxSurface {
    GLuint framebuffer = 0;  // where draws land (multisampled for the back buffer)
    GLuint colour = 0;       // renderbuffer of a multisampled back buffer; others are textures
    GLuint depthStencil = 0; // renderbuffer, 24 bits depth and 8 stencil, the target's size
    // Back buffer only: its colour without multisampling, and the presented picture (the resolve
    // target). Textures, so that a window can be shown them scaled by a draw.
    GLuint colourTexture = 0;
    GLuint resolveFramebuffer = 0, resolveTexture = 0;
    uint32_t width = 0, height = 0;
    GfxTexture* texture = nullptr; // null for the back buffer
    // The back buffer without multisampling in a window of its size draws straight into the
    // window's own framebuffer (0, rows bottom-up), so that presenting it copies nothing.
    bool onWindow = false;
};

struct GfxTexture {
    GLuint name = 0;
    uint32_t width = 0, height = 0;
    bool renderTarget = false;
    GfxSurface surface;           // level 0; a render target only for render-target textures
    std::vector<uint32_t> texels; // the locked copy, 0xAARRGGBB, row 0 = top
};

struct GfxMesh {
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    int faceCount = 0, vertexCount = 0;
    std::vector<uint8_t> vertices; // vertexCount x 32 bytes while locked
    std::vector<uint16_t> indices; // faceCount x 3
    bool indicesValid = false;     // every index below vertexCount
};

enum class ConstantType { Matrix, Float, Bool };

// A value set through a constant table; it stays with the program and reaches every linked pair
// the program belongs to when that pair next draws.
struct ProgramConstant {
    std::string name;
    ConstantType type;
    float value[16];
    uint64_t serial; // changes whenever the value is set
};

struct ProgramStage {
    GLuint shader = 0;
    std::vector<ProgramConstant> constants;
};
struct GfxVertexProgram : ProgramStage {};
// A pixel program's `uniform bool` switches are compiled in as constants, one shader per
// combination of their values: the software rasterizer runs both sides of a branch on a uniform,
// so a switched-off texture fetch would otherwise still be paid for at every pixel.
struct GfxPixelProgram : ProgramStage {
    std::string source;                // the body as given, for the variants
    std::vector<std::string> switches; // names of the `uniform bool` declarations, in order
    std::vector<GLuint> variants;      // by the switches' values (bit i = switches[i]); 0 = not yet
};

// Where a constant lands in one linked program, and which value it holds there.
struct UniformSlot {
    bool resolved = false;
    GLint location = -1;
    GLenum type = 0;
    uint64_t uploaded = 0;
};

// The states that decide what a draw puts on the target. Two draws with equal states (and the
// fixed-function emulation) give the same picture whether drawn one by one or as one batch.
struct DrawState {
    GfxSurface* target = nullptr;
    GfxVertexProgram* vertexProgram = nullptr;
    GfxPixelProgram* pixelProgram = nullptr;
    GfxTexture* texture = nullptr;
    bool depthTest = true, depthWrite = true;
    GfxStencil stencil = GfxStencil::Off;
    GfxCull cull = GfxCull::CounterClockwise;
    bool blend = false;
    GfxBlend source = GfxBlend::One, destination = GfxBlend::Zero;
    GfxFilter magnification = GfxFilter::Point, minification = GfxFilter::Point;
    bool fog = false;
    float fogDensity = 1.0f;
    bool points = false, pointSprites = false, pointScale = false;
    float pointA = 1.0f, pointB = 0.0f, pointC = 0.0f, pointSize = 1.0f;
    Mat4 world, view, projection; // world is the identity for streamed fixed-function draws
    bool operator==(const DrawState&) const = default;
};

// One program of the fixed-function family (a variant per texture, fog and sprite choice).
struct FixedProgram {
    GLuint program = 0;
    GLint world = -1, view = -1, projection = -1, fogDensity = -1, pointSize = -1, pointScale = -1,
          pointScaling = -1, target = -1;
    DrawState uploaded; // the states whose uniforms this program holds
    bool anyUploaded = false;
};

struct LinkedProgram {
    GfxVertexProgram* vertex = nullptr;
    GfxPixelProgram* pixel = nullptr;
    uint32_t switches = 0; // the pixel program's variant
    GLuint program = 0;    // 0 when linking failed
    GLint target = -1;
    const GfxSurface* uploadedTarget = nullptr;
    std::vector<UniformSlot> vertexSlots, pixelSlots;
};

// A vertex of the fixed-function stream: position already in world space (world applied on the
// processor, so that draws with different world matrices can share one batch).
struct StreamVertex {
    float x, y, z, w;
    uint32_t colour; // 0xAARRGGBB
    float u, v;
};

// A ring of streaming memory in one buffer object: written forward, from 0 again when full.
struct StreamBuffer {
    GLuint name = 0;
    GLenum target = 0;
    size_t capacity = 0, head = 0;
};

// A program that draws a picture over a rectangle (picture_draw.cpp), made at its first use.
struct PictureProgram {
    GLuint program = 0, vertexArray = 0, sampler = 0;
    GLint flipRows = -1;
    bool failed = false; // it does not build: the picture is copied by a blit instead
};

// What OpenGL was last told, to skip calls that would change nothing.
struct GlCache {
    GLuint framebuffer = ~0u, program = ~0u, vertexArray = ~0u, texture = ~0u;
    int depthTest = -1, depthWrite = -1, cullEnabled = -1, blend = -1, stencil = -1;
    GLenum cullFace = 0, blendSource = 0, blendDestination = 0;
    GLint magFilter = 0, minFilter = 0;
    uint32_t viewportWidth = 0, viewportHeight = 0;
    int clipUpperLeft = -1;
};

struct GfxDevice {
    bool created = false;
    SDL_Window* window = nullptr;
    void* sdlContext = nullptr; // SDL_GLContext
    void *eglDisplay = nullptr, *eglContext = nullptr;
    SDL_Window* hiddenWindow = nullptr; // Windows' headless context is this window's
    void* hiddenContext = nullptr;      // SDL_GLContext
    GfxConfig config;                   // multiSamples: the count asked for
    GfxSurface backBuffer;
    int samples = 0; // samples per pixel the back buffer has (1: none)
    // The window's framebuffer has depth and stencil and the driver can turn the clip origin
    // over: the back buffer can then be drawn on the window itself.
    bool windowCanBeTarget = false;
    // The back buffer holds nothing but a clear of this colour (0xAARRGGBB): presenting it needs
    // no resolve, which spares the driver's resolve programs until a frame is really drawn.
    bool backBufferBlank = false;
    uint32_t backBufferBlankColour = 0;
    // gfxPresentLater was called: the back buffer's picture waits to be resolved and shown.
    bool presentPending = false;
    // The picture presented was smoothed straight onto the window: the resolve target does not
    // hold it yet.
    bool resolveBehind = false;

    DrawState states; // as the passes set them (world included)
    GfxVertexFormat format = GfxVertexFormat::PositionDiffuse;
    GfxSurface* target = nullptr;

    GlCache gl;
    DrawState rehearsedStates; // as they were when the rehearsal began
    GfxVertexFormat rehearsedFormat = GfxVertexFormat::PositionDiffuse;
    GLuint sampler = 0;
    GLuint fixedVertexArray = 0, rawVertexArray = 0;
    GfxVertexFormat rawFormat = GfxVertexFormat::PositionDiffuse;
    int rawStride = -1;
    size_t rawBase = ~size_t(0); // where in the stream the raw vertex array's vertex 0 lies
    StreamBuffer vertexStream, indexStream;
    std::vector<uint8_t> rawVertices; // a program draw's vertices with their colours for GL
    GLuint readFramebuffer = 0;       // texels of textures that are no render target are read here

    FixedProgram fixed[8];
    PictureProgram scaledPicture;     // a picture scaled onto a window
    PictureProgram smoothedPicture;   // a one-sample back buffer resolved with its edges smoothed
    bool edgeSmoothing = false;       // gfxSetEdgeSmoothing
    std::deque<LinkedProgram> linked; // stable addresses

    // The pending batch of fixed-function draws.
    bool merging = true; // off: every draw is issued alone (to measure what merging saves)
    bool batchOpen = false;
    DrawState batchState;
    std::vector<StreamVertex> batch;

    GfxStats stats{};
    bool checkVertices = false;
    int failIn[3] = {}; // per GfxObjectKind: the creation that fails, counted from 1; 0 none
    uint64_t constantSerial = 0;

    std::vector<std::unique_ptr<GfxTexture>> textures;
    std::vector<std::unique_ptr<GfxMesh>> meshes;
    std::vector<std::unique_ptr<GfxVertexProgram>> vertexPrograms;
    std::vector<std::unique_ptr<GfxPixelProgram>> pixelPrograms;
};

extern GfxDevice gfxDevice;

// The largest rectangle of the source's aspect centred in the destination (window pixels).
GfxRect gfxLetterbox(int sourceWidth, int sourceHeight, int width, int height);

// Shared inside the layer.
bool gfxInitDevice(std::string& error); // GL objects, once a context is current
void gfxDestroyHeadlessContext();       // the headless backend's, if it made one
void gfxFlush();                        // issues the pending batch
void gfxPresentBeforeDrawing();         // a pending present, before the back buffer is drawn
void gfxApplyState(const DrawState& s, GLenum primitive);
void gfxBindFramebuffer(GLuint framebuffer);
void gfxBindTarget(const GfxSurface& target); // its framebuffer, with the clip origin it needs
void gfxChooseWhereBackBufferDraws();         // on the window itself, or on its own framebuffer
void gfxBindVertexArray(GLuint vertexArray);
void gfxUseProgram(GLuint program);
bool gfxCreateSurface(GfxSurface& surface, uint32_t width, uint32_t height, int samples,
                      GLuint colourTexture, std::string& error);
GLuint gfxBuildProgram(const std::string& vertexSource, const std::string& pixelSource,
                       std::string& error); // 0 with the log in `error` when it fails
// Draws the texture over the rectangle (pixels of the bound draw framebuffer, GL rows) through the
// pixel program, which samples `tex` at `uv` (v = 0 the picture's row 0), with linear filtering
// or the nearest texel (the program's first draw chooses); `flipRows` for a window, whose row 0 is
// its bottom. False when the program does not build (the message on standard error names it).
bool gfxDrawPicture(PictureProgram& p, const char* name, const char* pixelSource, GLuint texture,
                    const GfxRect& r, bool flipRows, bool linear);
// The texture scaled over the rectangle of a window, row 0 at the top.
bool gfxDrawScaledPicture(GLuint texture, const GfxRect& r);
// The texture, a picture of the rectangle's size, with its polygon edges smoothed
// (edge_smoothing.cpp).
bool gfxDrawSmoothedPicture(GLuint texture, const GfxRect& r, bool flipRows);
FixedProgram* gfxFixedProgram(bool textured, bool fog, bool sprites);
LinkedProgram* gfxLinkedProgram(GfxVertexProgram* vertex, GfxPixelProgram* pixel,
                                std::string* error);
void gfxUploadConstants(LinkedProgram& program, const GfxSurface* target);
void gfxUploadFixedUniforms(FixedProgram& program, const DrawState& s);
size_t gfxStreamWrite(StreamBuffer& stream, const void* data, size_t size, size_t alignment);

// Whether this creation of `kind` is the one to fail (gfxFailCreation); it counts the creation.
bool gfxCreationFails(GfxObjectKind kind);

// Level 0 of a texture as top-down RGBA bytes (4 per texel, row 0 = v = 0).
void gfxReadTexels(GfxTexture& texture, void* rgba);

// Counts the vertices whose position (three floats at offset 0) is not finite.
void gfxCountNonFinite(const void* vertices, int count, int stride);
