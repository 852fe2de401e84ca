// Textures: A8R8G8B8 with one level, filled through lock/unlock, rendered into, or decoded from
// PNG bytes.
#include <cstdio>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"
#include "platform/png/png.h"

// Creates textures in OpenGL and moves their texels between the driver and main memory. Each
// creation path ends in createTexture, which uploads the single level and hands ownership to
// gfxDevice.textures, so callers hold plain pointers. A lock reads the whole texture back into its
// texels buffer, and the matching unlock uploads that buffer and empties it. Bindings are recorded
// in gfxDevice.gl, and the device's current target is bound again once a framebuffer has been used
// for reading.
static void bindForSetUp(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    // The record has to follow each direct bind, or it would name a texture that is no longer
    // bound.
    gfxDevice.gl.texture = name;
}

static void report(const std::string& reason, std::string* error) {
    if (error)
        *error = reason;
    else
        std::fprintf(stderr, "graphics: %s\n", reason.c_str());
}

static std::string sizeText(uint32_t width, uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Errors left by earlier calls are cleared first, so that what is seen after the upload is its
// own (GL_OUT_OF_MEMORY, or a size past the driver's limit).
static GfxTexture* createTexture(uint32_t width, uint32_t height, GLenum format, const void* texels,
                                 GfxObjectKind kind, std::string* error) {
    const char* what = kind == GfxObjectKind::RenderTarget ? " render target" : " texture";
    if (width == 0 || height == 0 || gfxCreationFails(kind)) {
        report("the driver makes no " + sizeText(width, height) + what, error);
        return nullptr;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    auto t = std::make_unique<GfxTexture>();
    t->width = width;
    t->height = height;
    glGenTextures(1, &t->name);
    bindForSetUp(t->name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0); // one level: no mip filtering
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, int(width), int(height), 0, format, GL_UNSIGNED_BYTE,
                 texels);
    if (GLenum glError = glGetError(); glError != GL_NO_ERROR) {
        glDeleteTextures(1, &t->name);
        // Deleting the bound texture puts the binding back to 0, so the recorded name is replaced
        // by a value that stands for no texture made here.
        gfxDevice.gl.texture = ~0u;
        report("the driver makes no " + sizeText(width, height) + what + " (OpenGL error " +
                   std::to_string(glError) + ")",
               error);
        return nullptr;
    }
    t->surface.width = width;
    t->surface.height = height;
    // The pointer survives the move below: the unique_ptr changes hands, the texture stays where
    // it is on the heap.
    t->surface.texture = t.get();
    gfxDevice.textures.push_back(std::move(t));
    return gfxDevice.textures.back().get();
}

GfxTexture* gfxCreateTexture(uint32_t width, uint32_t height, bool renderTarget,
                             std::string* error) {
    // Uploaded as the first content, since storage made from a null pointer starts undefined.
    // Widening to size_t before multiplying keeps a large size from wrapping in 32 bits.
    std::vector<uint32_t> zero(size_t(width) * height, 0);
    GfxTexture* t =
        createTexture(width, height, GL_RGBA, zero.data(),
                      renderTarget ? GfxObjectKind::RenderTarget : GfxObjectKind::Texture, error);
    if (t && renderTarget) {
        std::string reason;
        if (!gfxCreateSurface(t->surface, width, height, 0, t->name, reason)) {
            report(reason, error);
            return nullptr;
        }
        t->renderTarget = true;
        gfxBindTarget(*gfxDevice.target);
    }
    return t;
}

// Through a framebuffer: a read of the texture itself (glGetTexImage) is the desktop's alone.
void gfxReadTexels(GfxTexture& texture, void* rgba) {
    GfxDevice& d = gfxDevice;
    GLuint framebuffer = texture.surface.framebuffer;
    if (!framebuffer) {
        if (!d.readFramebuffer) glGenFramebuffers(1, &d.readFramebuffer);
        framebuffer = d.readFramebuffer;
    }
    gfxBindFramebuffer(framebuffer);
    // The shared framebuffer may still hold the texture of an earlier read, so this one is
    // attached each time; a texture with its own framebuffer skips this.
    if (framebuffer == d.readFramebuffer)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name,
                               0);
    glReadPixels(0, 0, int(texture.width), int(texture.height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gfxBindTarget(*d.target);
}

// The whole texture is read back, so texels the caller leaves alone keep their value. The returned
// pointer holds until the unlock; the pitch is in bytes, 1024 for a width of 256.
GfxLockedRect gfxLockTexture(GfxTexture* texture) {
    gfxFlush();
    texture->texels.resize(size_t(texture->width) * texture->height);
    gfxReadTexels(*texture, texture->texels.data());
    // Unlocking applies the same conversion again, so rgbaBytes must be its own inverse.
    for (uint32_t& texel : texture->texels)
        texel = rgbaBytes(texel);
    return {texture->texels.data(), int(texture->width * 4)};
}

void gfxUnlockTexture(GfxTexture* texture) {
    // An empty buffer means no lock is open, and nothing is uploaded.
    if (texture->texels.empty()) return;
    gfxFlush(); // draws issued before the lock see the old texels
    for (uint32_t& texel : texture->texels)
        texel = rgbaBytes(texel);
    bindForSetUp(texture->name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, int(texture->width), int(texture->height), GL_RGBA,
                    GL_UNSIGNED_BYTE, texture->texels.data());
    texture->texels.clear();
    texture->texels.shrink_to_fit();
}

GfxSurface* gfxTextureSurface(GfxTexture* texture) {
    return &texture->surface;
}

// Image row 0 is texture row 0, v = 0.
GfxTexture* gfxCreateTextureFromPng(const uint8_t* bytes, size_t size, std::string& error) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    if (!pngDecodeRgba(bytes, size, rgba, width, height, error)) return nullptr;
    // glTexImage2D copies the texels during the call, so the local buffer may go afterwards.
    return gfxCreateTextureFromRgba(rgba.data(), width, height, &error);
}

GfxTexture* gfxCreateTextureFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height,
                                     std::string* error) {
    return createTexture(width, height, GL_RGBA, rgba, GfxObjectKind::Texture, error);
}
