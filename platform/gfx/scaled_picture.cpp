// A picture scaled onto a window by a draw of one textured quad: the same bilinear filtering as
// the driver's scaled blit, for about two thirds of its cost on the software rasterizer.
#include <cstdio>

#include "platform/gfx/device.h"

namespace {

// The quad's corners come from the vertex index; v = 0, the picture's top row, at the top.
constexpr const char* vertexSource = R"(out vec2 uv;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(2.0 * corner - 1.0, 0.0, 1.0);
}
)";

constexpr const char* pixelSource = R"(uniform sampler2D tex;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(tex, uv);
}
)";

bool buildScaledPicture(ScaledPicture& s) {
    std::string error;
    s.program = gfxBuildProgram(glslPrelude + std::string(vertexSource),
                                glslPrelude + std::string(pixelSource), error);
    if (!s.program) {
        std::fprintf(stderr, "graphics: the window's scaled copy fails: %s\n", error.c_str());
        s.failed = true;
        return false;
    }
    glGenVertexArrays(1, &s.vertexArray);
    glGenSamplers(1, &s.sampler);
    glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return true;
}

} // namespace

bool gfxDrawScaledPicture(GLuint texture, const GfxRect& r) {
    GfxDevice& d = gfxDevice;
    ScaledPicture& s = d.scaledPicture;
    if (s.failed || (!s.program && !buildScaledPicture(s))) return false;
    GlCache& c = d.gl;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    gfxUseProgram(s.program);
    gfxBindVertexArray(s.vertexArray);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, s.sampler);
    glViewport(r.x, r.y, r.width, r.height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The device's own states come back at the next draw.
    glViewport(0, 0, int(c.viewportWidth), int(c.viewportHeight));
    glBindSampler(0, d.sampler);
    c.texture = texture;
    c.depthTest = c.stencil = c.blend = c.cullEnabled = -1;
    return true;
}
