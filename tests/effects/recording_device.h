// A stand-in for the graphics layer that keeps the render state the effects set and records
// every draw with the state it was made in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"

struct DeviceState {
    bool depthTest, depthWrite, alphaBlend;
    GfxBlend source, destination;
    bool fog;
    float fogDensity;
    bool pointSprites, pointScale;
    float pointScaleA, pointScaleB, pointScaleC, pointSize;
    GfxTexture* texture;
    GfxVertexFormat format;
    Mat4 world, view, projection;
};

struct RecordedDraw {
    DeviceState state;
    GfxPrimitive primitive;
    int primitiveCount;
    int stride;
    std::vector<uint8_t> bytes; // the vertices, as many as the primitives use

    template <typename Vertex> const Vertex* vertices() const {
        return reinterpret_cast<const Vertex*>(bytes.data());
    }
};

extern DeviceState device;
extern std::vector<RecordedDraw> recordedDraws;

// The state every pass may assume at entry (and must leave): depth test and writes on, blending
// off with source alpha / one minus source alpha, fog off, no point sprites, no texture; the
// given transforms.
void resetDevice(const Mat4& projection, const Mat4& view, const Mat4& world);

bool sameMatrix(const Mat4& a, const Mat4& b);
