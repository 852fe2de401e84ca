// A picture drawn by one textured quad over a rectangle of the bound draw framebuffer: the window's
// scaled copy (the same bilinear filtering as the driver's scaled blit, for about two thirds of
// its cost on the software rasterizer) and the programs that filter a picture on its way.
#include <cstdio>

#include "platform/gfx/device.h"

namespace {

// The quad's corners come from the vertex index; v = 0, the picture's top row, at the top of a
// window (whose row 0 is its bottom) when the rows are turned over, at row 0 of a target else.
constexpr const char* vertexSource = R"(uniform float flipRows;
out vec2 uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    uv = vec2(corner.x, mix(corner.y, 1.0 - corner.y, flipRows));
    gl_Position = vec4(2.0 * corner - 1.0, 0.0, 1.0);
}
)";

constexpr const char* copySource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(tex, uv);
}
)";

bool buildPictureProgram(PictureProgram& p, const char* name, const char* pixelSource,
                         bool linear) {
    std::string error;
    p.program = gfxBuildProgram(glslPrelude + std::string(vertexSource),
                                glslPrelude + std::string(pixelSource), error);
    if (!p.program) {
        std::fprintf(stderr, "graphics: %s fails: %s\n", name, error.c_str());
        p.failed = true;
        return false;
    }
    p.flipRows = glGetUniformLocation(p.program, "flipRows");
    glGenVertexArrays(1, &p.vertexArray);
    glGenSamplers(1, &p.sampler);
    glSamplerParameteri(p.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(p.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(p.sampler, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(p.sampler, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    return true;
}

} // namespace

bool gfxDrawPicture(PictureProgram& p, const char* name, const char* pixelSource, GLuint texture,
                    const GfxRect& r, bool flipRows, bool linear) {
    GfxDevice& d = gfxDevice;
    if (p.failed || (!p.program && !buildPictureProgram(p, name, pixelSource, linear)))
        return false;
    GlCache& c = d.gl;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    gfxUseProgram(p.program);
    glUniform1f(p.flipRows, flipRows ? 1.0f : 0.0f);
    gfxBindVertexArray(p.vertexArray);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, p.sampler);
    glViewport(r.x, r.y, r.width, r.height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The device's own states come back at the next draw.
    glViewport(0, 0, int(c.viewportWidth), int(c.viewportHeight));
    glBindSampler(0, d.sampler);
    c.texture = texture;
    c.depthTest = c.stencil = c.blend = c.cullEnabled = -1;
    return true;
}

bool gfxDrawScaledPicture(GLuint texture, const GfxRect& r) {
    return gfxDrawPicture(gfxDevice.scaledPicture, "the window's scaled copy", copySource, texture,
                          r, true, true);
}
