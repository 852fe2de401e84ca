/*
 * Implements the graphics calls without drawing anything. Each setter overwrites its fields in one
 * global state, and gfxDrawUP appends a copy of that state and of the vertex bytes to a global
 * list. Call resetDevice before the code under test, since both globals otherwise carry over from
 * earlier use.
 */
#include "tests/effects/recording_device.h"

#include <cstring>

DeviceState device;
std::vector<RecordedDraw> recordedDraws;

void resetDevice(const Mat4& projection, const Mat4& view, const Mat4& world) {
    // The values are positional and must follow the member order of DeviceState. The matrices end
    // it as world, view, projection, the reverse of this function's parameters.
    device = DeviceState{true,
                         true,
                         false,
                         GfxBlend::SourceAlpha,
                         GfxBlend::InverseSourceAlpha,
                         false,
                         1.0f,
                         false,
                         false,
                         1.0f,
                         0.0f,
                         0.0f,
                         1.0f,
                         nullptr,
                         GfxVertexFormat::PositionNormalTex,
                         world,
                         view,
                         projection};
    recordedDraws.clear();
}

bool sameMatrix(const Mat4& a, const Mat4& b) {
    // Compares bits, not values: matrices that differ only by rounding, or by 0.0 against -0.0,
    // count as different.
    return std::memcmp(&a, &b, sizeof(Mat4)) == 0;
}

void gfxSetTransform(GfxTransform which, const Mat4& matrix) {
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
    device.depthTest = on;
}
void gfxSetDepthWrite(bool on) {
    device.depthWrite = on;
}
void gfxSetAlphaBlend(bool on) {
    device.alphaBlend = on;
}
void gfxSetBlendFactors(GfxBlend source, GfxBlend destination) {
    device.source = source;
    device.destination = destination;
}
void gfxSetFog(bool on) {
    device.fog = on;
}
void gfxSetFogExp2(float density) {
    device.fogDensity = density;
}
void gfxSetPointSprites(bool on) {
    device.pointSprites = on;
}
void gfxSetPointScale(bool on, float a, float b, float c) {
    device.pointScale = on;
    device.pointScaleA = a;
    device.pointScaleB = b;
    device.pointScaleC = c;
}
void gfxSetPointSize(float size) {
    device.pointSize = size;
}
void gfxSetTexture(GfxTexture* texture) {
    // Keeps only the pointer, so recorded draws can tell which texture was set but not what it
    // held.
    device.texture = texture;
}
void gfxSetVertexFormat(GfxVertexFormat format) {
    device.format = format;
}

void gfxDrawUP(GfxPrimitive primitive, int primitiveCount, const void* vertices, int stride) {
    // Vertices per draw: a list of 32 triangles has 96, a fan of 32 has 34, and other primitives
    // are taken as one vertex each. The caller's buffer must hold that many times stride bytes.
    int count = primitiveCount;
    if (primitive == GfxPrimitive::TriangleList) count = 3 * primitiveCount;
    if (primitive == GfxPrimitive::TriangleFan) count = primitiveCount + 2;
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    // Copies the state and vertices, so later setter calls or reuse of the caller's buffer leave
    // this record unchanged.
    recordedDraws.push_back({device, primitive, primitiveCount, stride,
                             std::vector<uint8_t>(bytes, bytes + size_t(count) * size_t(stride))});
}
