// A recording stand-in for the graphics layer, for tests of the passes without a device.
//
// It defines the layer's state calls (transforms, render and sampler states, texture, vertex
// format, programs), the programs' constant setters, the draws (gfxDrawUP, gfxDrawIndexedUP,
// gfxDrawMeshSubset) and the scene brackets (gfxBeginScene, gfxEndScene), and records:
// - `device`: the state those calls leave, starting from a fresh device's defaults (gfx.h);
// - `programConstants`: every value set through a constant table, kept with its program;
// - `recordedCalls`: every call in order, with its arguments;
// - `recordedDraws`: every draw with the state it was made in, the constants of its programs and
//   a copy of what it drew from client memory.
// The handles it is given (textures, programs, meshes) are only compared, never dereferenced, so
// tests may pass made-up pointers.
//
// Link the target `recording_gfx` beside the subsystem under test. It takes the place of the
// layer's state and draw files only: code that also creates textures, meshes or programs needs
// the real layer and a headless device instead.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"

// The values set through one program's constant table, by name.
struct ProgramConstants {
    std::map<std::string, Mat4> matrices;
    std::map<std::string, float> floats;
    std::map<std::string, bool> bools;
};

struct RecordedState {
    Mat4 world, view, projection;
    bool depthTest = true, depthWrite = true;
    GfxCull cull = GfxCull::CounterClockwise;
    GfxStencil stencil = GfxStencil::Off;
    bool alphaBlend = false;
    GfxBlend source = GfxBlend::One, destination = GfxBlend::Zero;
    bool lighting = true;
    bool fog = false;
    float fogDensity = 1.0f;
    bool pointSprites = false, pointScale = false;
    float pointScaleA = 1.0f, pointScaleB = 0.0f, pointScaleC = 0.0f, pointSize = 1.0f;
    GfxFilter magnification = GfxFilter::Point, minification = GfxFilter::Point;
    GfxTexture* texture = nullptr;
    GfxVertexFormat format = GfxVertexFormat::PositionDiffuse;
    GfxVertexProgram* vertexProgram = nullptr;
    GfxPixelProgram* pixelProgram = nullptr;

    RecordedState(); // transforms the identity
};

struct RecordedDraw {
    RecordedState state;
    ProgramConstants vertexConstants, pixelConstants; // of the programs set, empty for none
    GfxPrimitive primitive = GfxPrimitive::TriangleList;
    int primitiveCount = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;    // client-memory draws: the vertices the primitives use
    std::vector<uint32_t> indices; // gfxDrawIndexedUP
    GfxMesh* mesh = nullptr;       // gfxDrawMeshSubset
    int subset = 0;

    int vertexCount() const { return stride > 0 ? int(bytes.size() / size_t(stride)) : 0; }
    // The vertices read as Vertex; a draw whose stride is not Vertex's fails the test and gives
    // none.
    template <typename Vertex> std::vector<Vertex> vertices() const {
        if (stride != int(sizeof(Vertex))) {
            ADD_FAILURE() << "a draw of stride " << stride << " read as vertices of "
                          << sizeof(Vertex) << " bytes";
            return {};
        }
        std::vector<Vertex> out(static_cast<size_t>(vertexCount()));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
        return out;
    }
};

struct RecordedCall {
    enum Kind {
        Transform,
        DepthTest,
        DepthWrite,
        CullMode,
        Stencil,
        AlphaBlend,
        BlendFactors,
        Lighting,
        Fog,
        FogExp2,
        PointSprites,
        PointScale,
        PointSize,
        SamplerFilter,
        Texture,
        VertexFormat,
        VertexProgram,
        PixelProgram,
        VertexMatrix,
        VertexFloat,
        PixelMatrix,
        PixelFloat,
        PixelBool,
        DrawUP,
        DrawIndexedUP,
        DrawMeshSubset,
        BeginScene,
        EndScene
    } kind;
    int a = 0, b = 0;             // enum, flag and count arguments in order (draws: primitive,
                                  // primitive count; mesh draws: subset)
    float value = 0;              // FogExp2, PointSize, the float and bool constants
    const void* object = nullptr; // the texture, program or mesh handle
    std::string name;             // the constant's name
    int draw = -1;                // draws: index into recordedDraws
};

extern RecordedState device;
extern std::map<const void*, ProgramConstants> programConstants;
extern std::vector<RecordedCall> recordedCalls;
extern std::vector<RecordedDraw> recordedDraws;

// Back to a fresh device: defaults, no constants, nothing recorded.
void resetRecording();

inline bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(&a, &b, sizeof(Mat4)) == 0;
}
