// Targets and frames: render target 0, clear, present and read-back.
#include <SDL.h>

#include <algorithm>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

void gfxBindFramebuffer(GLuint framebuffer) {
    GlCache& c = gfxDevice.gl;
    if (c.framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    c.framebuffer = framebuffer;
}

GfxSurface* gfxBackBuffer() {
    return &gfxDevice.backBuffer;
}

GfxSurfaceDesc gfxSurfaceDesc(const GfxSurface* surface) {
    return {surface->width, surface->height};
}

void gfxSetRenderTarget(GfxSurface* target) {
    GfxDevice& d = gfxDevice;
    if (!target || !target->framebuffer) return; // a texture that is no render target
    gfxFlush();
    d.target = target;
    d.states.target = target;
    gfxBindFramebuffer(target->framebuffer);
    if (d.gl.viewportWidth != target->width || d.gl.viewportHeight != target->height) {
        glViewport(0, 0, int(target->width), int(target->height));
        d.gl.viewportWidth = target->width;
        d.gl.viewportHeight = target->height;
    }
}

// Clear ignores the depth-write state, as Direct3D's does.
void gfxClear(uint32_t colour, float depth, uint32_t stencil) {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    gfxBindFramebuffer(d.target->framebuffer);
    float rgba[4];
    unpackColour(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(depth);
    glClearStencil(int(stencil));
    if (d.gl.depthWrite != 1) {
        glDepthMask(GL_TRUE);
        d.gl.depthWrite = 1;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (d.target == &d.backBuffer) {
        d.backBufferBlank = true;
        d.backBufferBlankColour = colour | 0xFF000000u; // no alpha of its own
    }
}

void gfxClearColourWithin(const GfxRect* rects, int count, uint32_t colour, float depth,
                          uint32_t stencil) {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    gfxBindFramebuffer(d.target->framebuffer);
    glClearDepth(depth);
    glClearStencil(int(stencil));
    if (d.gl.depthWrite != 1) {
        glDepthMask(GL_TRUE);
        d.gl.depthWrite = 1;
    }
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    float rgba[4];
    unpackColour(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    // Target rows are GL rows (the picture is drawn upside down in GL terms).
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < count; ++i) {
        glScissor(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    if (d.target == &d.backBuffer) d.backBufferBlank = false;
}

void gfxBeginScene() {}

void gfxEndScene() {
    gfxFlush();
    glFlush();
}

// Without multisampling a window is shown the back buffer itself: a copy into the resolve target
// first would be one more pass over the whole picture.
static bool showsBackBufferItself() {
    return gfxDevice.window && gfxDevice.samples == 1;
}

static void clearBoundDrawFramebuffer(uint32_t colour) {
    float rgba[4];
    unpackColour(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

static void resolveBackBuffer() {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.resolveFramebuffer);
    if (d.backBufferBlank) {
        clearBoundDrawFramebuffer(d.backBufferBlankColour);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.framebuffer);
    glBlitFramebuffer(0, 0, int(b.width), int(b.height), 0, 0, int(b.width), int(b.height),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

GfxRect gfxLetterbox(int sourceWidth, int sourceHeight, int width, int height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return {0, 0, 0, 0};
    double scale = std::min(double(width) / sourceWidth, double(height) / sourceHeight);
    int w = std::min(width, int(sourceWidth * scale + 0.5));
    int h = std::min(height, int(sourceHeight * scale + 0.5));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// The resolved picture, scaled with its aspect kept into the middle of the drawable (black bars
// on the other sides), turned over since a window's row 0 is its bottom. The bars are cleared
// only where there are any; a picture shown at its own size lands every pixel on a texel
// centre, where the nearest texel is all that linear filtering would give.
static void showOnWindow(bool swap) {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(d.window, &width, &height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GfxRect r = gfxLetterbox(int(b.width), int(b.height), width, height);
    if (r.width != width || r.height != height) clearBoundDrawFramebuffer(0xFF000000);
    if (r.width > 0 && r.height > 0 && d.backBufferBlank) {
        // A blank picture is its colour: cleared into its place, no blit needed.
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.width, r.height);
        clearBoundDrawFramebuffer(d.backBufferBlankColour);
        glDisable(GL_SCISSOR_TEST);
    } else if (r.width > 0 && r.height > 0) {
        const bool ownSize = r.width == int(b.width) && r.height == int(b.height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER,
                          showsBackBufferItself() ? b.framebuffer : b.resolveFramebuffer);
        glBlitFramebuffer(0, 0, int(b.width), int(b.height), r.x, r.y + r.height, r.x + r.width,
                          r.y, GL_COLOR_BUFFER_BIT, ownSize ? GL_NEAREST : GL_LINEAR);
    }
    if (swap) SDL_GL_SwapWindow(d.window);
}

void gfxPresent() {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    if (!showsBackBufferItself()) resolveBackBuffer();
    if (d.window) showOnWindow(true);
    d.gl.framebuffer = ~0u; // the blits moved both bindings
    gfxBindFramebuffer(d.target->framebuffer);
    ++d.stats.presents;
}

void gfxBeginRehearsal() {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    d.rehearsedStates = d.states;
    d.rehearsedFormat = d.format;
}

// The window's back buffer receives the picture too (its blit has programs of its own), but it
// is not swapped: the next present clears and fills it again.
void gfxEndRehearsal() {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    if (!showsBackBufferItself()) resolveBackBuffer();
    if (d.window) showOnWindow(false);
    d.gl.framebuffer = ~0u;
    d.states = d.rehearsedStates;
    d.format = d.rehearsedFormat;
    gfxSetRenderTarget(d.states.target ? d.states.target : &d.backBuffer);
    glFinish();
}

void gfxReadTarget(GfxSurface* target, std::vector<uint8_t>& rgba, int& width, int& height) {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    width = int(target->width);
    height = int(target->height);
    rgba.resize(size_t(width) * size_t(height) * 4);
    if (!target->framebuffer) { // a texture that is no render target: its texels
        glBindTexture(GL_TEXTURE_2D, target->texture->name);
        d.gl.texture = target->texture->name;
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return;
    }
    bool resolved = target == &d.backBuffer && !showsBackBufferItself();
    GLuint framebuffer = resolved ? target->resolveFramebuffer : target->framebuffer;
    gfxBindFramebuffer(framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gfxBindFramebuffer(d.target->framebuffer);
}
