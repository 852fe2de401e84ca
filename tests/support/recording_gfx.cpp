/*
 * Each state setter appends a call to a log and then overwrites its field of one global device
 * state. A draw copies that state, together with the constants of the two programs then set, so
 * later setters leave earlier draws unchanged. Constants are stored by program address rather than
 * in the device state, so they survive switching programs. Everything lives in globals shared by
 * the tests linked with it, so a test that needs a fresh start must call resetRecording first.
 */
#include "tests/support/recording_gfx.h"

RecordedState device;
std::map<const void*, ProgramConstants> programConstants;
std::vector<RecordedCall> recordedCalls;
std::vector<RecordedDraw> recordedDraws;

// The other fields take their defaults from the header; only the three matrices need code, a
// zeroed matrix with ones on its diagonal.
RecordedState::RecordedState() {
    Mat4 identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    world = view = projection = identity;
}

// Calls and draws are cleared together because a call refers to its draw by index. References into
// the old lists are invalid afterwards.
void resetRecording() {
    device = RecordedState();
    programConstants.clear();
    recordedCalls.clear();
    recordedDraws.clear();
}

namespace {

// Flags reach this as bools and are logged as 0 or 1.
void record(RecordedCall::Kind kind, int a = 0, int b = 0) {
    RecordedCall call{kind};
    call.a = a;
    call.b = b;
    recordedCalls.push_back(call);
}

void recordObject(RecordedCall::Kind kind, const void* object) {
    RecordedCall call{kind};
    call.object = object;
    recordedCalls.push_back(call);
}

// The matrix setters leave value at 0, so a test reads the matrix itself from programConstants; a
// bool arrives as 1 or 0.
void recordConstant(RecordedCall::Kind kind, const void* program, const char* name,
                    float value = 0) {
    RecordedCall call{kind};
    call.object = program;
    call.name = name;
    call.value = value;
    recordedCalls.push_back(call);
}

// A draw in the current state, logged as a call that points at it.
RecordedDraw& recordDraw(RecordedCall::Kind kind, GfxPrimitive primitive, int primitiveCount) {
    // The returned reference lets the caller add what is particular to its kind of draw. It holds
    // only until the next draw is pushed, which may move the vector's storage, so callers must
    // fill it in at once.
    RecordedDraw draw;
    draw.state = device;
    // With no program set the constants stay empty. For a program that has had none set, the
    // lookup adds an empty entry to the map.
    if (device.vertexProgram) draw.vertexConstants = programConstants[device.vertexProgram];
    if (device.pixelProgram) draw.pixelConstants = programConstants[device.pixelProgram];
    draw.primitive = primitive;
    draw.primitiveCount = primitiveCount;
    RecordedCall call{kind, int(primitive), primitiveCount};
    // Taken before the draw is pushed, so the size is the index the draw is about to get: 0 for
    // the first.
    call.draw = int(recordedDraws.size());
    recordedCalls.push_back(call);
    recordedDraws.push_back(std::move(draw));
    return recordedDraws.back();
}

// Four triangles take 12 vertices as a list but 6 as a fan, where each triangle after the first
// adds one. Indexed draws use the same figure as their number of indices.
size_t verticesUsed(GfxPrimitive primitive, int primitiveCount) {
    switch (primitive) {
    case GfxPrimitive::TriangleList:
        return 3 * size_t(primitiveCount);
    case GfxPrimitive::TriangleFan:
        return size_t(primitiveCount) + 2;
    case GfxPrimitive::PointList:
        break;
    }
    // Points end up here, one vertex each.
    return size_t(primitiveCount);
}

// Copies the bytes, so the caller may reuse its buffer after the draw. The stride is kept for
// splitting them again: 4 vertices of 20 bytes make 80.
void copyVertices(RecordedDraw& draw, const void* vertices, size_t count, int stride) {
    draw.stride = stride;
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    draw.bytes.assign(bytes, bytes + count * size_t(stride));
}

} // namespace

void gfxSetTransform(GfxTransform which, const Mat4& matrix) {
    record(RecordedCall::Transform, int(which));
    switch (which) {
    case GfxTransform::World:
        device.world = matrix;
        break;
    case GfxTransform::View:
        device.view = matrix;
        break;
    case GfxTransform::Projection:
        device.projection = matrix;
        break;
    }
}
void gfxSetDepthTest(bool on) {
    record(RecordedCall::DepthTest, on);
    device.depthTest = on;
}
void gfxSetDepthWrite(bool on) {
    record(RecordedCall::DepthWrite, on);
    device.depthWrite = on;
}
void gfxSetCullMode(GfxCull mode) {
    record(RecordedCall::CullMode, int(mode));
    device.cull = mode;
}
void gfxSetStencil(GfxStencil mode) {
    record(RecordedCall::Stencil, int(mode));
    device.stencil = mode;
}
void gfxBeginScene() {
    record(RecordedCall::BeginScene);
}
void gfxEndScene() {
    record(RecordedCall::EndScene);
}
void gfxSetAlphaBlend(bool on) {
    record(RecordedCall::AlphaBlend, on);
    device.alphaBlend = on;
}
void gfxSetBlendFactors(GfxBlend source, GfxBlend destination) {
    record(RecordedCall::BlendFactors, int(source), int(destination));
    device.source = source;
    device.destination = destination;
}
void gfxSetLighting(bool on) {
    record(RecordedCall::Lighting, on);
    device.lighting = on;
}
void gfxSetFog(bool on) {
    record(RecordedCall::Fog, on);
    device.fog = on;
}
void gfxSetFogExp2(float density) {
    // Built by hand because record takes only integer arguments, and the density is a float.
    RecordedCall call{RecordedCall::FogExp2};
    call.value = density;
    recordedCalls.push_back(call);
    device.fogDensity = density;
}
void gfxSetPointSprites(bool on) {
    record(RecordedCall::PointSprites, on);
    device.pointSprites = on;
}
void gfxSetPointScale(bool on, float a, float b, float c) {
    // Only the flag goes into the log; the three factors are found in the device state and in the
    // draws that copy it.
    record(RecordedCall::PointScale, on);
    device.pointScale = on;
    device.pointScaleA = a;
    device.pointScaleB = b;
    device.pointScaleC = c;
}
void gfxSetPointSize(float size) {
    RecordedCall call{RecordedCall::PointSize};
    call.value = size;
    recordedCalls.push_back(call);
    device.pointSize = size;
}
void gfxSetSamplerFilter(GfxFilter magnification, GfxFilter minification) {
    record(RecordedCall::SamplerFilter, int(magnification), int(minification));
    device.magnification = magnification;
    device.minification = minification;
}
void gfxSetTexture(GfxTexture* texture) {
    recordObject(RecordedCall::Texture, texture);
    device.texture = texture;
}
void gfxSetVertexFormat(GfxVertexFormat format) {
    record(RecordedCall::VertexFormat, int(format));
    device.format = format;
}
void gfxSetVertexProgram(GfxVertexProgram* program) {
    recordObject(RecordedCall::VertexProgram, program);
    device.vertexProgram = program;
}
void gfxSetPixelProgram(GfxPixelProgram* program) {
    recordObject(RecordedCall::PixelProgram, program);
    device.pixelProgram = program;
}

void gfxSetVertexMatrix(GfxVertexProgram* program, const char* name, const Mat4& value) {
    recordConstant(RecordedCall::VertexMatrix, program, name);
    // The first constant set for a program creates its entry, and setting the same name again
    // replaces the value. Draws already recorded keep the old one.
    programConstants[program].matrices[name] = value;
}
void gfxSetVertexFloat(GfxVertexProgram* program, const char* name, float value) {
    recordConstant(RecordedCall::VertexFloat, program, name, value);
    programConstants[program].floats[name] = value;
}
void gfxSetPixelMatrix(GfxPixelProgram* program, const char* name, const Mat4& value) {
    recordConstant(RecordedCall::PixelMatrix, program, name);
    programConstants[program].matrices[name] = value;
}
void gfxSetPixelFloat(GfxPixelProgram* program, const char* name, float value) {
    recordConstant(RecordedCall::PixelFloat, program, name, value);
    programConstants[program].floats[name] = value;
}
void gfxSetPixelBool(GfxPixelProgram* program, const char* name, bool value) {
    recordConstant(RecordedCall::PixelBool, program, name, value);
    programConstants[program].bools[name] = value;
}

void gfxDrawUP(GfxPrimitive primitive, int primitiveCount, const void* vertices, int stride) {
    RecordedDraw& draw = recordDraw(RecordedCall::DrawUP, primitive, primitiveCount);
    copyVertices(draw, vertices, verticesUsed(primitive, primitiveCount), stride);
}

void gfxDrawIndexedUP(GfxPrimitive primitive, int minVertexIndex, int vertexCount,
                      int primitiveCount, const uint32_t* indices, const void* vertices,
                      int stride) {
    // With a lowest index of 4 and 8 vertices, 12 are copied, the first 4 included.
    RecordedDraw& draw = recordDraw(RecordedCall::DrawIndexedUP, primitive, primitiveCount);
    // From the first vertex, so that the indices index the copy as they index the caller's.
    copyVertices(draw, vertices, size_t(minVertexIndex) + size_t(vertexCount), stride);
    draw.indices.assign(indices, indices + verticesUsed(primitive, primitiveCount));
}

void gfxDrawMeshSubset(GfxMesh* mesh, int subset) {
    // The list type and the count of 0 are placeholders, since the geometry belongs to the mesh.
    // Stride and bytes stay empty too, so vertexCount() gives 0 for such a draw.
    RecordedDraw& draw = recordDraw(RecordedCall::DrawMeshSubset, GfxPrimitive::TriangleList, 0);
    // recordDraw has just logged the primitive and its count in these two fields; a mesh draw
    // reports its subset instead.
    recordedCalls.back().a = subset;
    recordedCalls.back().b = 0;
    recordedCalls.back().object = mesh;
    draw.mesh = mesh;
    draw.subset = subset;
}
