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

// A target on the window keeps the picture's row 0 at the window's top: the clip origin turned
// over flips GL's rows back (rasterization and facing stay as for the other targets), but not
// the sprites' texture coordinates, whose origin turns with it.
void gfxBindTarget(const GfxSurface& target) {
    GlCache& c = gfxDevice.gl;
    gfxBindFramebuffer(target.onWindow ? 0 : target.framebuffer);
    if (gfxDevice.windowCanBeTarget && c.clipUpperLeft != int(target.onWindow)) {
        glSetTargetOrigin(target.onWindow);
        c.clipUpperLeft = int(target.onWindow);
    }
}

static void drawableSize(int& width, int& height) {
    width = height = 0;
    SDL_GL_GetDrawableSize(gfxDevice.window, &width, &height);
}

void gfxChooseWhereBackBufferDraws() {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    int width = 0, height = 0;
    if (d.window) drawableSize(width, height);
    bool onWindow = d.windowCanBeTarget && d.samples == 1 && !d.edgeSmoothing &&
                    width == int(b.width) && height == int(b.height);
    if (onWindow == b.onWindow) return;
    b.onWindow = onWindow;
    d.gl.framebuffer = ~0u;
    if (d.target == &b) gfxBindTarget(b);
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
    if (target == &d.backBuffer) gfxCompletePresent();
    gfxFlush();
    d.target = target;
    d.states.target = target;
    gfxBindTarget(*target);
    if (d.gl.viewportWidth != target->width || d.gl.viewportHeight != target->height) {
        glViewport(0, 0, int(target->width), int(target->height));
        d.gl.viewportWidth = target->width;
        d.gl.viewportHeight = target->height;
    }
}

// Clear ignores the depth-write state, as Direct3D's does.
void gfxClear(uint32_t colour, float depth, uint32_t stencil) {
    GfxDevice& d = gfxDevice;
    gfxPresentBeforeDrawing();
    gfxFlush();
    gfxBindTarget(*d.target);
    float rgba[4];
    unpackColour(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glSetClearDepth(depth);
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

static void clearBoundDrawFramebuffer(uint32_t colour) {
    float rgba[4];
    unpackColour(colour, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears a rectangle of the bound draw framebuffer (GL rows).
static void clearWithin(const GfxRect& r, uint32_t colour) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    clearBoundDrawFramebuffer(colour);
    glDisable(GL_SCISSOR_TEST);
}

void gfxClearColourWithin(const GfxRect* rects, int count, uint32_t colour, float depth,
                          uint32_t stencil) {
    GfxDevice& d = gfxDevice;
    gfxPresentBeforeDrawing();
    gfxFlush();
    gfxBindTarget(*d.target);
    glSetClearDepth(depth);
    glClearStencil(int(stencil));
    if (d.gl.depthWrite != 1) {
        glDepthMask(GL_TRUE);
        d.gl.depthWrite = 1;
    }
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Target rows are GL rows (the picture is drawn upside down in GL terms), but for a target
    // on the window, whose GL row 0 is the bottom.
    for (int i = 0; i < count; ++i) {
        const GfxRect& r = rects[i];
        int y = d.target->onWindow ? int(d.target->height) - r.y - r.height : r.y;
        clearWithin({r.x, y, r.width, r.height}, colour);
    }
    if (d.target == &d.backBuffer) d.backBufferBlank = false;
}

void gfxBeginScene() {}

void gfxEndScene() {
    gfxFlush();
    glFlush();
}

// Without multisampling a window is shown the back buffer itself: a copy into the resolve target
// first would be one more pass over the whole picture. Smoothed, it is resolved as the others, or
// smoothed straight onto a window of its size.
static bool showsBackBufferItself() {
    return gfxDevice.window && gfxDevice.samples == 1 && !gfxDevice.edgeSmoothing;
}

static bool smoothsBackBuffer() {
    return gfxDevice.samples == 1 && gfxDevice.edgeSmoothing;
}

// A smoothed picture on a window of its own size is drawn there straight from the back buffer:
// resolving it first and copying that would be one more pass over the whole picture.
static bool smoothsOntoWindow() {
    GfxDevice& d = gfxDevice;
    if (!d.window || !smoothsBackBuffer()) return false;
    int width = 0, height = 0;
    drawableSize(width, height);
    return width == int(d.backBuffer.width) && height == int(d.backBuffer.height);
}

static void resolveBackBuffer();

void gfxSetEdgeSmoothing(bool on) {
    GfxDevice& d = gfxDevice;
    if (d.edgeSmoothing == on) return;
    gfxCompletePresent(); // resolved as it was drawn
    gfxFlush();
    if (d.resolveBehind) resolveBackBuffer();
    d.edgeSmoothing = on;
    gfxChooseWhereBackBufferDraws();
    if (d.target) gfxBindTarget(*d.target);
}

bool gfxEdgeSmoothing() {
    return gfxDevice.edgeSmoothing;
}

static void resolveBackBuffer() {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    d.resolveBehind = false;
    d.gl.framebuffer = ~0u;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.resolveFramebuffer);
    if (d.backBufferBlank) {
        clearBoundDrawFramebuffer(d.backBufferBlankColour);
        return;
    }
    if (smoothsBackBuffer() &&
        gfxDrawSmoothedPicture(b.colourTexture, {0, 0, int(b.width), int(b.height)}, false))
        return;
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

// Black bars where the window shows no picture, if any; the picture is drawn over the rest, so
// only they need clearing.
static void clearBars(const GfxRect& r, int width, int height) {
    const GfxRect bars[4] = {{0, 0, r.x, height},
                             {r.x + r.width, 0, width - r.x - r.width, height},
                             {r.x, 0, r.width, r.y},
                             {r.x, r.y + r.height, r.width, height - r.y - r.height}};
    for (const GfxRect& bar : bars)
        if (bar.width > 0 && bar.height > 0) clearWithin(bar, 0xFF000000);
}

// The resolved picture, scaled with its aspect kept into the middle of the drawable (black bars
// on the other sides), turned over since a window's row 0 is its bottom. The bars are cleared
// only where there are any; a picture shown at its own size lands every pixel on a texel
// centre, where the nearest texel is all that linear filtering would give, and is copied by a
// blit, which costs less there than a draw (or smoothed straight from the back buffer); a scaled
// one is drawn.
static void showOnWindow(bool swap) {
    GfxDevice& d = gfxDevice;
    GfxSurface& b = d.backBuffer;
    if (b.onWindow) { // drawn there already
        if (swap) SDL_GL_SwapWindow(d.window);
        return;
    }
    int width = 0, height = 0;
    drawableSize(width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GfxRect r = gfxLetterbox(int(b.width), int(b.height), width, height);
    clearBars(r, width, height);
    if (r.width > 0 && r.height > 0 && d.backBufferBlank) {
        // A blank picture is its colour: cleared into its place, no blit needed.
        clearWithin(r, d.backBufferBlankColour);
    } else if (r.width > 0 && r.height > 0) {
        const bool ownSize = r.width == int(b.width) && r.height == int(b.height);
        const bool smoothedHere =
            d.resolveBehind && ownSize && gfxDrawSmoothedPicture(b.colourTexture, r, true);
        const bool itself = showsBackBufferItself() || d.resolveBehind;
        if (!smoothedHere &&
            (ownSize || !gfxDrawScaledPicture(itself ? b.colourTexture : b.resolveTexture, r))) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, itself ? b.framebuffer : b.resolveFramebuffer);
            glBlitFramebuffer(0, 0, int(b.width), int(b.height), r.x, r.y + r.height, r.x + r.width,
                              r.y, GL_COLOR_BUFFER_BIT, ownSize ? GL_NEAREST : GL_LINEAR);
        }
    }
    if (swap) SDL_GL_SwapWindow(d.window);
}

// Resolves the back buffer for the window, unless it is shown as it is or smoothed straight onto
// the window (the resolve target then waits until the picture is read).
static void resolveForWindow() {
    GfxDevice& d = gfxDevice;
    if (showsBackBufferItself()) return;
    if (smoothsOntoWindow() && !d.backBufferBlank) {
        d.resolveBehind = true;
        return;
    }
    resolveBackBuffer();
}

static void presentNow() {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    resolveForWindow();
    if (d.window) showOnWindow(true);
    d.gl.framebuffer = ~0u; // the blits moved both bindings
    // A window resized since: its back buffer is drawn where the next frame can show it.
    gfxChooseWhereBackBufferDraws();
    gfxBindTarget(*d.target);
}

void gfxPresent() {
    gfxCompletePresent();
    presentNow();
    ++gfxDevice.stats.presents;
}

void gfxPresentLater() {
    GfxDevice& d = gfxDevice;
    if (glIsEs) {
        gfxPresent();
        return;
    }
    gfxCompletePresent();
    gfxFlush();
    glFlush();
    d.presentPending = true;
    ++d.stats.presents;
}

void gfxCompletePresent() {
    GfxDevice& d = gfxDevice;
    if (!d.presentPending) return;
    d.presentPending = false;
    presentNow();
}

void gfxPresentBeforeDrawing() {
    if (gfxDevice.target == &gfxDevice.backBuffer) gfxCompletePresent();
}

void gfxBeginRehearsal() {
    GfxDevice& d = gfxDevice;
    gfxCompletePresent();
    gfxFlush();
    d.rehearsedStates = d.states;
    d.rehearsedFormat = d.format;
}

// The window's back buffer receives the picture too (its blit has programs of its own), but it
// is not swapped: the next present clears and fills it again.
void gfxEndRehearsal() {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    resolveForWindow();
    if (d.window) showOnWindow(false);
    d.gl.framebuffer = ~0u;
    d.states = d.rehearsedStates;
    d.format = d.rehearsedFormat;
    gfxSetRenderTarget(d.states.target ? d.states.target : &d.backBuffer);
    glFinish();
}

void gfxReadTarget(GfxSurface* target, std::vector<uint8_t>& rgba, int& width, int& height) {
    GfxDevice& d = gfxDevice;
    if (target == &d.backBuffer) gfxCompletePresent();
    gfxFlush();
    width = int(target->width);
    height = int(target->height);
    rgba.resize(size_t(width) * size_t(height) * 4);
    if (!target->framebuffer) { // a texture that is no render target: its texels
        gfxReadTexels(*target->texture, rgba.data());
        return;
    }
    if (target == &d.backBuffer && d.resolveBehind) resolveBackBuffer();
    bool resolved = target == &d.backBuffer && !showsBackBufferItself();
    GLuint framebuffer = resolved ? target->resolveFramebuffer : target->framebuffer;
    gfxBindFramebuffer(target->onWindow ? 0 : framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (target->onWindow) { // the window's rows come bottom-up
        const size_t rowBytes = size_t(width) * 4;
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(rgba.begin() + ptrdiff_t(top * rowBytes),
                             rgba.begin() + ptrdiff_t((top + 1) * rowBytes),
                             rgba.begin() + ptrdiff_t(bottom * rowBytes));
    }
    gfxBindTarget(*d.target);
}
