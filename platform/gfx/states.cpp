// Transforms and render states. Setters only record the value; draws compare and apply them, so
// that toggling a state around a draw costs nothing when the next draw wants it back.
#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

void gfxSetTransform(GfxTransform which, const Mat4& matrix) {
    DrawState& s = gfxDevice.states;
    (which == GfxTransform::World  ? s.world
     : which == GfxTransform::View ? s.view
                                   : s.projection) = matrix;
}

void gfxSetDepthTest(bool on) {
    gfxDevice.states.depthTest = on;
}
void gfxSetDepthWrite(bool on) {
    gfxDevice.states.depthWrite = on;
}
void gfxSetCullMode(GfxCull mode) {
    gfxDevice.states.cull = mode;
}
void gfxSetStencil(GfxStencil mode) {
    gfxDevice.states.stencil = mode;
}
void gfxSetAlphaBlend(bool on) {
    gfxDevice.states.blend = on;
}

void gfxSetBlendFactors(GfxBlend source, GfxBlend destination) {
    gfxDevice.states.source = source;
    gfxDevice.states.destination = destination;
}

// Vertex colours are used as they are whether lighting is on or off (no pass draws lit geometry).
void gfxSetLighting(bool) {}
void gfxSetFog(bool on) {
    gfxDevice.states.fog = on;
}
// The fixed pixel shader scales colour by exp(-(density x eye depth)^2): density 0.01 at depth 100
// leaves exp(-1), about 37 percent.
void gfxSetFogExp2(float density) {
    gfxDevice.states.fogDensity = density;
}
void gfxSetPointSprites(bool on) {
    gfxDevice.states.pointSprites = on;
}

// With scaling on, the fixed vertex shader multiplies the size by target height x sqrt(1 / (a + bD
// + cD^2)). Size 0.1, height 600, a = b = 0, c = 1 and D = 10 give 600 x 0.1 x 0.1 = 6 pixels.
void gfxSetPointScale(bool on, float a, float b, float c) {
    DrawState& s = gfxDevice.states;
    s.pointScale = on;
    s.pointA = a;
    s.pointB = b;
    s.pointC = c;
}

void gfxSetPointSize(float size) {
    gfxDevice.states.pointSize = size;
}

void gfxSetSamplerFilter(GfxFilter magnification, GfxFilter minification) {
    gfxDevice.states.magnification = magnification;
    gfxDevice.states.minification = minification;
}

// Null is allowed: mesh draws then pick the untextured fixed program, and gfxApplyState binds
// texture 0.
void gfxSetTexture(GfxTexture* texture) {
    gfxDevice.states.texture = texture;
}
// Kept beside the draw states, not in them, so a rehearsal has to save and restore it separately.
void gfxSetVertexFormat(GfxVertexFormat format) {
    gfxDevice.format = format;
}
void gfxSetVertexProgram(GfxVertexProgram* program) {
    gfxDevice.states.vertexProgram = program;
}
void gfxSetPixelProgram(GfxPixelProgram* program) {
    gfxDevice.states.pixelProgram = program;
}

// The cached value is 0 or 1 once set here. Code that changes the capability directly stores -1,
// which matches neither and forces the next call through to GL.
static void setCap(GLenum cap, bool on, int& cached) {
    if (cached == int(on)) return;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
    cached = on;
}

static GLenum glBlendFactor(GfxBlend b) {
    switch (b) {
    case GfxBlend::Zero:
        return GL_ZERO;
    case GfxBlend::One:
        return GL_ONE;
    case GfxBlend::SourceAlpha:
        return GL_SRC_ALPHA;
    default:
        return GL_ONE_MINUS_SRC_ALPHA;
    }
}

static GLint glFilter(GfxFilter f) {
    return f == GfxFilter::Linear ? GL_LINEAR : GL_NEAREST;
}

// Vertex arrays have to be bound through here: a direct glBindVertexArray would leave the cache
// stale, and a later bind could be skipped wrongly.
void gfxBindVertexArray(GLuint vertexArray) {
    GlCache& c = gfxDevice.gl;
    if (c.vertexArray == vertexArray) return;
    glBindVertexArray(vertexArray);
    c.vertexArray = vertexArray;
}

void gfxUseProgram(GLuint program) {
    GlCache& c = gfxDevice.gl;
    if (c.program == program) return;
    glUseProgram(program);
    c.program = program;
}

static void applyStencil(GfxStencil mode, int& cached) {
    if (cached == int(mode)) return;
    cached = int(mode);
    // Off leaves the function and operations as they were, since entering either other mode sets
    // both again.
    if (mode == GfxStencil::Off) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    if (mode == GfxStencil::Mark) {
        // Writes 1 wherever a fragment passes the depth test; a fragment that fails it leaves the
        // stencil value alone.
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        // Draws only where the stencil is still 0, so pixels marked since a clear to 0 are left
        // out, and changes no stencil value.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

// Brings GL's fixed states to those of a draw, touching only what differs.
void gfxApplyState(const DrawState& s, GLenum primitive) {
    GfxDevice& d = gfxDevice;
    GlCache& c = d.gl;
    gfxBindTarget(*s.target);
    // While this flag is set, presenting fills the picture with the clear colour instead of
    // copying it, so a draw that left it set would not be shown.
    if (s.target == &d.backBuffer) d.backBufferBlank = false;
    setCap(GL_DEPTH_TEST, s.depthTest, c.depthTest);
    // gfxClear turns depth writes on and records that in the cache, so a draw that wants them off
    // gets its mask back here.
    if (c.depthWrite != int(s.depthWrite)) {
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        c.depthWrite = s.depthWrite;
    }
    // Every triangle primitive is culled (lists, fans and strips, with or without programs);
    // points never are.
    GLenum culled = primitive != GL_POINTS ? glCulledFace(s.cull) : 0;
    setCap(GL_CULL_FACE, culled != 0, c.cullEnabled);
    if (culled && c.cullFace != culled) {
        glCullFace(culled);
        c.cullFace = culled;
    }
    applyStencil(s.stencil, c.stencil);
    setCap(GL_BLEND, s.blend, c.blend);
    GLenum source = glBlendFactor(s.source), destination = glBlendFactor(s.destination);
    // Factors wait until blending is on. Until then GL and the cache both keep the old pair, so
    // the comparison stays right.
    if (s.blend && (c.blendSource != source || c.blendDestination != destination)) {
        glBlendFunc(source, destination);
        c.blendSource = source;
        c.blendDestination = destination;
    }
    GLuint texture = s.texture ? s.texture->name : 0;
    if (c.texture != texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        c.texture = texture;
    }
    if (texture) {
        // Filters are set on the device's one sampler object, not on the texture, so they follow
        // the draw whichever texture is bound.
        GLint mag = glFilter(s.magnification), min = glFilter(s.minification);
        if (c.magFilter != mag) {
            glSamplerParameteri(d.sampler, GL_TEXTURE_MAG_FILTER, mag);
            c.magFilter = mag;
        }
        if (c.minFilter != min) {
            glSamplerParameteri(d.sampler, GL_TEXTURE_MIN_FILTER, min);
            c.minFilter = min;
        }
    }
}
