// GLSL programs: the fixed-function family that emulates Direct3D's pipeline, and the passes'
// own programs with their constant tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

// ---- the fixed-function family ------------------------------------------------------------

// Positions arrive in world space for streamed draws (world = identity there) and in object
// space for meshes. Fog depth and the point-sprite distance are taken in eye space.
static const char* fixedVertexSource = R"(
layout(location = 0) in vec4 position;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 texCoord;
uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
uniform float pointSize;
uniform vec3 pointScale;
uniform bool pointScaling;
out vec4 vColour;
out vec2 vTexCoord;
out float vEyeDepth;
void main() {
    vec4 eye = (position * world) * view;
    gl_Position = vantrelClipToGl(eye * projection);
    vColour = colour;
    vTexCoord = texCoord;
    vEyeDepth = eye.z;
    // Point scaling: diameter = viewport height x size x sqrt(1 / (a + b D + c D^2)), D the eye
    // distance; never below one pixel (the smallest point size).
    float size = pointSize;
    if (pointScaling) {
        float distance = length(eye.xyz);
        size *= vantrelTarget.w * sqrt(1.0 / (pointScale.x + pointScale.y * distance +
                                              pointScale.z * distance * distance));
    }
    gl_PointSize = max(size, 1.0);
}
)";

// Stage 0: colour = texture x vertex colour, alpha = texture alpha; both from the vertex without
// a texture. Table fog, exponential-squared, towards black.
static const char* fixedPixelSource = R"(
in vec4 vColour;
in vec2 vTexCoord;
in float vEyeDepth;
uniform sampler2D tex;
uniform float fogDensity;
out vec4 fragColour;
void main() {
    vec4 c = vColour;
#ifdef TEXTURED
#ifdef SPRITES
    vec4 t = texture(tex, vantrelPointCoord);
#else
    vec4 t = texture(tex, vTexCoord);
#endif
    c = vec4(t.rgb * c.rgb, t.a);
#endif
#ifdef FOG
    float f = fogDensity * vEyeDepth;
    c.rgb *= exp(-f * f);
#endif
    fragColour = c;
}
)";

// The driver's log of a shader or a program.
template <typename GetInteger, typename GetLog>
static std::string infoLog(GLuint object, GetInteger getInteger, GetLog getLog) {
    GLint length = 0;
    getInteger(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 1), '\0');
    getLog(object, GLsizei(log.size()), nullptr, log.data());
    return log.c_str();
}

static GLuint compileShader(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = (kind == GL_VERTEX_SHADER ? "vertex program does not compile: "
                                          : "pixel program does not compile: ") +
                infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Inputs are found at the format's locations also when a program names them without a layout.
static const char* attributeNames[] = {"position", "normal", "colour", "texCoord"};

static GLuint linkProgram(GLuint vertex, GLuint pixel, std::string& error) {
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    for (GLuint i = 0; i < 4; ++i)
        glBindAttribLocation(program, i, attributeNames[i]);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "programs do not link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return 0;
    }
    gfxUseProgram(program);
    GLint sampler = glGetUniformLocation(program, "tex");
    if (sampler >= 0) glUniform1i(sampler, 0); // stage 0
    return program;
}

GLuint gfxBuildProgram(const std::string& vertexSource, const std::string& pixelSource,
                       std::string& error) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, error);
    GLuint pixel = vertex ? compileShader(GL_FRAGMENT_SHADER, pixelSource, error) : 0;
    GLuint program = vertex && pixel ? linkProgram(vertex, pixel, error) : 0;
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    return program;
}

static std::string vertexPrelude() {
    return std::string(glslPrelude) + glslClipMapping;
}

FixedProgram* gfxFixedProgram(bool textured, bool fog, bool sprites) {
    FixedProgram& f = gfxDevice.fixed[(textured ? 1 : 0) | (fog ? 2 : 0) | (sprites ? 4 : 0)];
    if (f.program) return &f;
    std::string defines;
    if (textured) defines += "#define TEXTURED\n";
    if (fog) defines += "#define FOG\n";
    if (sprites) defines += "#define SPRITES\n";
    std::string error;
    f.program = gfxBuildProgram(vertexPrelude() + fixedVertexSource,
                                glslPrelude + defines + fixedPixelSource, error);
    if (!f.program) {
        std::fprintf(stderr, "graphics: the fixed-function emulation fails: %s\n", error.c_str());
        return nullptr;
    }
    GLuint p = f.program;
    f.world = glGetUniformLocation(p, "world");
    f.view = glGetUniformLocation(p, "view");
    f.projection = glGetUniformLocation(p, "projection");
    f.fogDensity = glGetUniformLocation(p, "fogDensity");
    f.pointSize = glGetUniformLocation(p, "pointSize");
    f.pointScale = glGetUniformLocation(p, "pointScale");
    f.pointScaling = glGetUniformLocation(p, "pointScaling");
    f.target = glGetUniformLocation(p, "vantrelTarget");
    return &f;
}

static void uploadTarget(GLint location, const GfxSurface* t) {
    float w = float(t->width), h = float(t->height);
    glUniform4f(location, 1.0f / w, 1.0f / h, w, h);
}

// Matrices go up transposed: GLSL's `v * m` is then the row vector v times the Mat4.
static void uploadMatrix(GLint location, const Mat4& m) {
    glUniformMatrix4fv(location, 1, GL_TRUE, &m.m[0][0]);
}

void gfxUploadFixedUniforms(FixedProgram& f, const DrawState& s) {
    DrawState& u = f.uploaded;
    bool all = !f.anyUploaded;
    if (all || u.target != s.target) uploadTarget(f.target, s.target);
    if (all || !(u.world == s.world)) uploadMatrix(f.world, s.world);
    if (all || !(u.view == s.view)) uploadMatrix(f.view, s.view);
    if (all || !(u.projection == s.projection)) uploadMatrix(f.projection, s.projection);
    if (all || u.fogDensity != s.fogDensity) glUniform1f(f.fogDensity, s.fogDensity);
    if (all || u.pointSize != s.pointSize) glUniform1f(f.pointSize, s.pointSize);
    if (all || u.pointScale != s.pointScale) glUniform1i(f.pointScaling, s.pointScale);
    if (all || u.pointA != s.pointA || u.pointB != s.pointB || u.pointC != s.pointC)
        glUniform3f(f.pointScale, s.pointA, s.pointB, s.pointC);
    u = s;
    f.anyUploaded = true;
}

// ---- the passes' programs -----------------------------------------------------------------

// The program's own main becomes a function; the layer's main calls it and maps the Direct3D
// clip position it wrote. #line keeps the driver's line numbers those of the program's source.
GfxVertexProgram* gfxCreateVertexProgram(const char* source, std::string& error) {
    std::string text = vertexPrelude() + "#define main vantrelProgramMain\n#line 1\n" + source +
                       "\n#undef main\nvoid main() {\n    vantrelProgramMain();\n"
                       "    gl_Position = vantrelClipToGl(gl_Position);\n}\n";
    GLuint shader = compileShader(GL_VERTEX_SHADER, text, error);
    if (!shader) return nullptr;
    auto program = std::make_unique<GfxVertexProgram>();
    program->shader = shader;
    gfxDevice.vertexPrograms.push_back(std::move(program));
    return gfxDevice.vertexPrograms.back().get();
}

// Plain `uniform bool NAME;` declarations only: arrays and lists of names stay uniforms.
static const std::regex switchDeclaration(R"(\buniform\s+bool\s+([A-Za-z_]\w*)\s*;)");
static constexpr size_t maximumSwitches = 4; // at most 16 variants of one program

static std::string pixelText(const std::string& body) {
    return glslPrelude + ("#line 1\n" + body);
}

GfxPixelProgram* gfxCreatePixelProgram(const char* source, std::string& error) {
    GLuint shader = compileShader(GL_FRAGMENT_SHADER, pixelText(source), error);
    if (!shader) return nullptr;
    auto program = std::make_unique<GfxPixelProgram>();
    program->shader = shader;
    program->source = source;
    for (std::sregex_iterator m(program->source.begin(), program->source.end(), switchDeclaration),
         end;
         m != end; ++m)
        program->switches.push_back((*m)[1].str());
    if (program->switches.size() > maximumSwitches) program->switches.clear();
    program->variants.assign(size_t(1) << program->switches.size(), 0);
    gfxDevice.pixelPrograms.push_back(std::move(program));
    return gfxDevice.pixelPrograms.back().get();
}

// The switches' values as the constant table holds them now (a float other than 0 is true, as
// for the uniform), false until set.
static uint32_t switchValues(const GfxPixelProgram& p) {
    uint32_t values = 0;
    for (size_t i = 0; i < p.switches.size(); ++i)
        for (const ProgramConstant& c : p.constants)
            if (c.name == p.switches[i] && c.type != ConstantType::Matrix && c.value[0] != 0.0f)
                values |= 1u << i;
    return values;
}

// The pixel shader with the switches compiled in as these constants. Declarations become
// constants on the same line, so the driver's line numbers stay those of the source. Should a
// variant not compile, the program with its uniforms serves.
static GLuint pixelVariant(GfxPixelProgram& p, uint32_t values) {
    if (p.switches.empty()) return p.shader;
    GLuint& shader = p.variants[values];
    if (shader) return shader;
    std::string text;
    auto last = p.source.cbegin();
    for (std::sregex_iterator m(p.source.begin(), p.source.end(), switchDeclaration), end; m != end;
         ++m) {
        text.append(last, (*m)[0].first);
        std::string name = (*m)[1].str();
        size_t i =
            size_t(std::find(p.switches.begin(), p.switches.end(), name) - p.switches.begin());
        text += "const bool " + name + ((values >> i) & 1 ? " = true;" : " = false;");
        last = (*m)[0].second;
    }
    text.append(last, p.source.cend());
    std::string error;
    shader = compileShader(GL_FRAGMENT_SHADER, pixelText(text), error);
    if (!shader) {
        std::fprintf(stderr, "graphics: %s\n", error.c_str());
        shader = p.shader;
    }
    return shader;
}

static LinkedProgram* linkedVariant(GfxVertexProgram* vertex, GfxPixelProgram* pixel,
                                    uint32_t switches, std::string* error) {
    for (LinkedProgram& l : gfxDevice.linked)
        if (l.vertex == vertex && l.pixel == pixel && l.switches == switches)
            return l.program ? &l : nullptr;
    LinkedProgram l;
    l.vertex = vertex;
    l.pixel = pixel;
    l.switches = switches;
    std::string message = "programs do not link: the driver refuses the pair";
    if (!gfxCreationFails(GfxObjectKind::ProgramLink))
        l.program = linkProgram(vertex->shader, pixelVariant(*pixel, switches), message);
    if (l.program) {
        l.target = glGetUniformLocation(l.program, "vantrelTarget");
    } else if (error) {
        *error = message;
    } else {
        std::fprintf(stderr, "graphics: %s\n", message.c_str());
    }
    gfxDevice.linked.push_back(std::move(l));
    LinkedProgram& stored = gfxDevice.linked.back();
    return stored.program ? &stored : nullptr;
}

LinkedProgram* gfxLinkedProgram(GfxVertexProgram* vertex, GfxPixelProgram* pixel,
                                std::string* error) {
    return linkedVariant(vertex, pixel, switchValues(*pixel), error);
}

// Every variant is linked now, so that no draw waits for one.
bool gfxLinkPrograms(GfxVertexProgram* vertex, GfxPixelProgram* pixel, std::string& error) {
    for (uint32_t values = 0; values < pixel->variants.size(); ++values)
        if (!linkedVariant(vertex, pixel, values, &error)) return false;
    return true;
}

static void setConstant(ProgramStage* stage, const char* name, ConstantType type,
                        const float* value, int count) {
    if (!stage) return;
    ProgramConstant* c = nullptr;
    for (ProgramConstant& k : stage->constants)
        if (k.name == name) c = &k;
    if (!c) {
        stage->constants.push_back({name, type, {}, 0});
        c = &stage->constants.back();
    }
    c->type = type;
    std::memcpy(c->value, value, sizeof(float) * size_t(count));
    c->serial = ++gfxDevice.constantSerial;
}

void gfxSetVertexMatrix(GfxVertexProgram* program, const char* name, const Mat4& value) {
    setConstant(program, name, ConstantType::Matrix, &value.m[0][0], 16);
}
void gfxSetVertexFloat(GfxVertexProgram* program, const char* name, float value) {
    setConstant(program, name, ConstantType::Float, &value, 1);
}
void gfxSetPixelMatrix(GfxPixelProgram* program, const char* name, const Mat4& value) {
    setConstant(program, name, ConstantType::Matrix, &value.m[0][0], 16);
}
void gfxSetPixelFloat(GfxPixelProgram* program, const char* name, float value) {
    setConstant(program, name, ConstantType::Float, &value, 1);
}
void gfxSetPixelBool(GfxPixelProgram* program, const char* name, bool value) {
    float f = value ? 1.0f : 0.0f;
    setConstant(program, name, ConstantType::Bool, &f, 1);
}

// Uploads one constant by the type the program declares: a boolean may be held as a float (1.0
// true) and a float read as a boolean, and a matrix may go to a mat3 (its upper-left part).
static void uploadConstant(GLuint program, UniformSlot& slot, const ProgramConstant& c) {
    if (!slot.resolved) {
        slot.resolved = true;
        const char* name = c.name.c_str();
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &name, &index);
        if (index != GL_INVALID_INDEX) {
            GLint type = 0;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
            slot.type = GLenum(type);
            slot.location = glGetUniformLocation(program, name);
        }
    }
    slot.uploaded = c.serial;
    if (slot.location < 0) return; // a name the program does not declare
    bool matrix = c.type == ConstantType::Matrix;
    switch (slot.type) {
    case GL_FLOAT_MAT4:
        if (matrix) glUniformMatrix4fv(slot.location, 1, GL_TRUE, c.value);
        break;
    case GL_FLOAT_MAT3:
        if (matrix) {
            const float* v = c.value;
            const float m[9] = {v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10]};
            glUniformMatrix3fv(slot.location, 1, GL_TRUE, m);
        }
        break;
    case GL_FLOAT:
        if (!matrix) glUniform1f(slot.location, c.value[0]);
        break;
    case GL_BOOL:
    case GL_INT:
        if (!matrix) glUniform1i(slot.location, c.value[0] != 0.0f ? 1 : 0);
        break;
    default:
        break;
    }
}

static void uploadStage(GLuint program, std::vector<UniformSlot>& slots, const ProgramStage& s) {
    if (slots.size() < s.constants.size()) slots.resize(s.constants.size());
    for (size_t i = 0; i < s.constants.size(); ++i)
        if (slots[i].uploaded != s.constants[i].serial)
            uploadConstant(program, slots[i], s.constants[i]);
}

void gfxUploadConstants(LinkedProgram& l, const GfxSurface* target) {
    if (l.uploadedTarget != target) {
        if (l.target >= 0) uploadTarget(l.target, target);
        l.uploadedTarget = target;
    }
    uploadStage(l.program, l.vertexSlots, *l.vertex);
    uploadStage(l.program, l.pixelSlots, *l.pixel);
}
