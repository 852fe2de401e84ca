// The context of an SDL window and the device's GL objects (the headless context has a file of its
// own for each platform).
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

// The state shared by the functions here, which is why they take no device argument.
GfxDevice gfxDevice;

static void setDefaultStates(DrawState& s) {
    s = DrawState{};
    s.world = s.view = s.projection = matIdentity();
}

// Builds a framebuffer with a colour attachment and a 24-bit depth, 8-bit stencil buffer. A
// non-zero `colourTexture` is attached as the colour; with 0 a renderbuffer is made. A texture
// needs `samples` 0, since attachments must agree in their sample count. On failure the names made
// so far stay in `surface` for the caller to delete, and either way the new framebuffer is left
// bound.
bool gfxCreateSurface(GfxSurface& surface, uint32_t width, uint32_t height, int samples,
                      GLuint colourTexture, std::string& error) {
    surface.width = width;
    surface.height = height;
    glGenFramebuffers(1, &surface.framebuffer);
    gfxBindFramebuffer(surface.framebuffer);
    if (colourTexture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture,
                               0);
    } else {
        // The back buffer has no alpha (X8R8G8B8): read-backs give 255 there.
        glGenRenderbuffers(1, &surface.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, int(width),
                                         int(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  surface.colour);
    }
    glGenRenderbuffers(1, &surface.depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthStencil);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, int(width),
                                     int(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              surface.depthStencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "render target " + std::to_string(width) + " x " + std::to_string(height) +
                " is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

// GL ignores the name 0 in these delete calls, so this also serves a back buffer that was made in
// part or not at all.
static void deleteBackBuffer(GfxSurface& b) {
    GLuint framebuffers[2] = {b.framebuffer, b.resolveFramebuffer};
    GLuint renderbuffers[2] = {b.colour, b.depthStencil};
    GLuint textures[2] = {b.colourTexture, b.resolveTexture};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteTextures(2, textures);
    b.framebuffer = b.resolveFramebuffer = b.colour = b.depthStencil = 0;
    b.colourTexture = b.resolveTexture = 0;
    gfxDevice.resolveBehind = false;
    // Deleting a bound object makes GL bind 0 in its place, and a new object may be given the old
    // name, so the cached bindings are set to a value that stands for no object.
    gfxDevice.gl.framebuffer = ~0u;
    gfxDevice.gl.texture = ~0u;
}

// A texture of the back buffer's size without alpha (X8R8G8B8, as the back buffer).
static GLuint createPictureTexture(uint32_t width, uint32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default filter expects mipmaps, and with level 0 alone the texture would be incomplete;
    // a highest level of 0 makes it complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, int(width), int(height), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    // The bind above went round the cache, so the cached name no longer holds.
    gfxDevice.gl.texture = ~0u;
    return texture;
}

// The back buffer with the most samples per pixel the driver gives, up to the configured count:
// 4, then 2, then none. A count the driver refuses leaves an error or an incomplete target, and
// one it rounds up to a count it has (llvmpipe has 4 but not 2) is more than asked: either is
// cleared before the next try.
static bool createBackBuffer(std::string& error) {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // 0 means that no try has succeeded yet; a success stores at least 1.
    d.samples = 0;
    for (int samples : {4, 2, 0}) {
        // With a configured count of 2 and a driver limit of 8, 4 is passed over and 2 is tried
        // first.
        if (samples > d.config.multiSamples || samples > most) continue;
        deleteBackBuffer(b);
        // GL keeps errors until they are read, so old ones are emptied out here; otherwise the
        // check after gfxCreateSurface would blame this try for them.
        while (glGetError() != GL_NO_ERROR) {
        }
        const uint32_t width = uint32_t(d.config.backBufferWidth),
                       height = uint32_t(d.config.backBufferHeight);
        if (samples == 0) b.colourTexture = createPictureTexture(width, height);
        if (!gfxCreateSurface(b, width, height, samples, b.colourTexture, error) ||
            glGetError() != GL_NO_ERROR)
            continue;
        GLint made = 0;
        if (samples > 0) {
            // gfxCreateSurface leaves the depth buffer bound, so the colour buffer must be bound
            // again before its count is asked.
            glBindRenderbuffer(GL_RENDERBUFFER, b.colour);
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
        }
        // Asked for 2 and given 4, the try is dropped and 0 comes next; there `made` stays 0 and
        // the recorded count is 1.
        if (made > samples) continue;
        d.samples = made > 1 ? made : 1;
        break;
    }
    if (d.samples == 0) {
        deleteBackBuffer(b);
        if (error.empty()) error = "the driver makes no back buffer of the samples asked for";
        return false;
    }
    // A refused try may have left its message although a later one succeeded.
    error.clear();
    glGenFramebuffers(1, &b.resolveFramebuffer);
    gfxBindFramebuffer(b.resolveFramebuffer);
    b.resolveTexture = createPictureTexture(b.width, b.height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.resolveTexture,
                           0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the back buffer's resolve target is incomplete";
        return false;
    }
    return true;
}

// 1 stands for no multisampling.
int gfxBackBufferSamples() {
    return gfxDevice.samples;
}

// Rebuilds the back buffer with up to `samples` samples and returns the count now in force, which
// may be lower: asking for 3 tries 2 first. What the old back buffer showed is lost. Before the
// device is created, or when the count already matches, nothing is rebuilt.
int gfxSetBackBufferSamples(int samples) {
    GfxDevice& d = gfxDevice;
    if (!d.created || samples == d.samples) return d.samples;
    // Both calls come before createBackBuffer, which deletes the framebuffers that earlier drawing
    // went to.
    gfxCompletePresent();
    gfxFlush();
    int before = d.samples;
    d.config.multiSamples = samples;
    std::string error;
    if (!createBackBuffer(error)) {
        std::fprintf(stderr, "graphics: no back buffer with %d samples: %s\n", samples,
                     error.c_str());
        // Goes back to the count that worked: a `before` of 1 passes over 4 and 2 and takes the
        // try without multisampling.
        d.config.multiSamples = before;
        createBackBuffer(error);
    }
    gfxChooseWhereBackBufferDraws();
    // The back buffer's framebuffer was made anew, so a target that refers to it has to be bound
    // again.
    gfxBindTarget(*d.target);
    return d.samples;
}

// Records one attribute in the vertex array bound at the time, reading from the buffer then bound
// to GL_ARRAY_BUFFER; both must be bound before the call. With a buffer bound, GL takes the
// pointer argument as a byte offset into it.
static void setAttributeLayout(GLuint index, GLint size, GLenum type, GLboolean normalised,
                               int stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalised, stride,
                          reinterpret_cast<const void*>(offset));
}

// Sets up the GL objects and fixed state in a context that must already be current. On failure it
// returns with what it has made still in place, and gfxCreateOnWindow then calls gfxDestroy.
bool gfxInitDevice(std::string& error) {
    GfxDevice& d = gfxDevice;
    // A new context starts with its own bindings, so nothing cached from an earlier one may be
    // kept.
    d.gl = GlCache{};
    setDefaultStates(d.states);
    d.format = GfxVertexFormat::PositionDiffuse;
    d.stats = GfxStats{};
    if (glContextVersion() < glVersionNeeded) {
        error = std::string("OpenGL ") + (glIsEs ? "ES 3.0" : "3.3") +
                " is not available (version " + std::to_string(glContextVersion()) + ")";
        return false;
    }
    if (!createBackBuffer(error)) return false;

    glDepthFunc(GL_LEQUAL); // Direct3D's default comparison
    glSetDepthRange01();
    glFrontFace(GL_CCW);
    glSetPointDefaults();
    // Pixel rows in memory start at multiples of 4 bytes: a row of 3 RGB pixels takes 12 bytes,
    // not 9.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // A sampler bound to unit 0 overrides the filter and wrap settings of whichever texture is
    // bound there.
    glGenSamplers(1, &d.sampler);
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindSampler(0, d.sampler);
    glActiveTexture(GL_TEXTURE0);

    // Attributes a vertex format leaves out read as Direct3D's defaults: white diffuse colour.
    glVertexAttrib4f(1, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 1.0f);

    for (StreamBuffer* s : {&d.vertexStream, &d.indexStream}) {
        *s = StreamBuffer{};
        glGenBuffers(1, &s->name);
    }
    d.vertexStream.target = GL_ARRAY_BUFFER;
    d.indexStream.target = GL_ELEMENT_ARRAY_BUFFER;

    glGenVertexArrays(1, &d.fixedVertexArray);
    gfxBindVertexArray(d.fixedVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, d.vertexStream.name);
    const int stride = sizeof(StreamVertex);
    setAttributeLayout(0, 4, GL_FLOAT, GL_FALSE, stride, offsetof(StreamVertex, x));
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    setAttributeLayout(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(StreamVertex, colour));
    setAttributeLayout(3, 2, GL_FLOAT, GL_FALSE, stride, offsetof(StreamVertex, u));

    glGenVertexArrays(1, &d.rawVertexArray);
    gfxBindVertexArray(d.rawVertexArray);
    // The index buffer binding belongs to the vertex array, so it is made while rawVertexArray is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexStream.name);
    // Neither value matches a real vertex layout, so no layout counts as already set.
    d.rawStride = -1;
    d.rawBase = ~size_t(0);

    d.target = &d.backBuffer;
    gfxChooseWhereBackBufferDraws();
    gfxSetRenderTarget(&d.backBuffer);
    // GL holds an error until it is read, so this one check covers the set-up calls since the back
    // buffer was made.
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(glError) + " while creating the device";
        return false;
    }
    // Set last, so gfxSetBackBufferSamples does nothing on a device that is only half set up.
    d.created = true;
    return true;
}

// Puts the device's records back to their empty state. The back buffer's names are dropped without
// glDelete calls, as its GL objects go with the context.
static void releaseObjects() {
    GfxDevice& d = gfxDevice;
    d.presentPending = d.resolveBehind = false;
    d.textures.clear();
    d.meshes.clear();
    d.vertexPrograms.clear();
    d.pixelPrograms.clear();
    d.linked.clear();
    for (FixedProgram& f : d.fixed)
        f = FixedProgram{};
    d.scaledPicture = d.smoothedPicture = PictureProgram{};
    d.edgeSmoothing = false;
    d.batch.clear();
    d.batchOpen = false;
    d.readFramebuffer = 0;
    d.backBuffer = GfxSurface{};
    for (int& count : d.failIn)
        count = 0;
    d.created = false;
}

// Arms one failure: `after` creations of this kind succeed and the next fails. With 2 the counter
// starts at 3, so the third call of gfxCreationFails returns true.
void gfxFailCreation(GfxObjectKind kind, int after) {
    gfxDevice.failIn[int(kind)] = after + 1;
}

// Counts down one per call and is true only on the step from 1 to 0; at 0 it stays there, so later
// creations succeed until armed again.
bool gfxCreationFails(GfxObjectKind kind) {
    int& count = gfxDevice.failIn[int(kind)];
    return count > 0 && --count == 0;
}

// Replaces a device that already exists. `window` is borrowed: it must outlive the device, and
// gfxDestroy does not destroy it.
bool gfxCreateOnWindow(SDL_Window* window, const GfxConfig& config, std::string& error) {
    GfxDevice& d = gfxDevice;
    if (d.created) gfxDestroy();
    d.config = config;
    // The version is held as major times ten plus minor, so 33 asks for 3 and 3. SDL reads these
    // attributes when it creates the context, so they must be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, glVersionNeeded / 10);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glVersionNeeded % 10);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        glIsEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("cannot create an OpenGL ") + (glIsEs ? "ES 3.0" : "3.3 core") +
                " context: " + SDL_GetError();
        return false;
    }
    // Stored before gfxInitDevice, so that gfxDestroy can find and delete the context if that call
    // fails.
    d.window = window;
    d.sdlContext = context;
    SDL_GL_SetSwapInterval(1); // one vertical retrace per present
    int depthBits = 0, stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
    // The window's own buffers must match the 24 depth and 8 stencil bits that gfxCreateSurface
    // gives its surfaces.
    d.windowCanBeTarget = depthBits >= 24 && stencilBits >= 8 && glCanTurnClipOrigin();
    if (!gfxInitDevice(error)) {
        gfxDestroy();
        return false;
    }
    return true;
}

// Ends the device, windowed or headless, including one whose set-up failed half way. The records
// are released first, while the context still exists; the pointers are cleared last, so a second
// call finds no SDL context to delete.
void gfxDestroy() {
    GfxDevice& d = gfxDevice;
    releaseObjects();
    if (d.sdlContext) {
        SDL_GL_MakeCurrent(d.window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d.sdlContext));
    }
    gfxDestroyHeadlessContext();
    d.window = nullptr;
    d.sdlContext = d.eglDisplay = d.eglContext = nullptr;
}

// A copy of the counts gathered since gfxInitDevice last reset them.
GfxStats gfxStats() {
    return gfxDevice.stats;
}

void gfxCheckVertices(bool on) {
    gfxDevice.checkVertices = on;
}

// Expects each vertex to begin with three floats of position and `stride` to be in bytes. It
// counts vertices, not numbers: one with a NaN x and an infinite y adds 1.
void gfxCountNonFinite(const void* vertices, int count, int stride) {
    const uint8_t* v = static_cast<const uint8_t*>(vertices);
    for (int i = 0; i < count; ++i, v += stride) {
        float position[3];
        // Copied out because the vertex data need not be aligned for floats.
        std::memcpy(position, v, sizeof position);
        if (!std::isfinite(position[0]) || !std::isfinite(position[1]) ||
            !std::isfinite(position[2]))
            ++gfxDevice.stats.nonFiniteVertices;
    }
}

// glFinish waits until GL has carried out the commands it was given, so the two calls before it
// come first to have their work included.
void gfxFinish() {
    gfxCompletePresent();
    gfxFlush();
    glFinish();
}
