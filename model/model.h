// The player model: the 3DS reader, mesh preparation and the model pass.
//
// Positions are stored as (file x, file z, file y): the second component points up, the front of
// the player faces +z. This reorder is a mirror image; face normals and the mesh index order
// (a, c, b) rely on it. Texture coordinates are kept as the file stores them (v grows upwards on
// the screen and the buttons).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/math.h"
#include "scene/state.h"

struct ModelUv {
    float u, v;
};

// Vertex indices (a, b, c) of a triangle. The file stores 16-bit indices; after preparation an
// object can hold up to three vertices per face, so the prepared indices are kept in 32 bits.
using ModelFace = std::array<uint32_t, 3>;

struct ModelObject {
    std::string name;             // the object's name, byte for byte as in the file
    std::vector<Vec3> vertices;   // model units, (x, z, y) of the file
    std::vector<ModelUv> uvs;     // one per vertex, or none
    std::vector<ModelFace> faces; // file order
    std::vector<Vec3> normals;    // empty after reading; one per vertex after preparation
};

// What the reader met in a file it was not built for. It then reads on safely: a chunk with a bad
// length ends its container, a bad list is ignored, a chunk nested too deep is stepped over.
enum class ModelFault {
    None,
    ChunkTooShort,     // a chunk length below its 6 header bytes
    ChunkPastParent,   // a chunk or its header running past the end of the enclosing chunk
    CountPastChunk,    // a list whose count runs past the end of its chunk
    ListWithoutObject, // a vertex, face or texture-coordinate list before any named object
    NestingTooDeep,    // containers nested deeper than modelMaxNesting
    UnterminatedName,  // a named object whose data holds no terminating zero
};

struct Model {
    std::vector<ModelObject> objects;    // named objects in file order
    ModelFault fault = ModelFault::None; // the first fault met
    size_t faultOffset = 0;              // byte offset of the chunk that showed it
};

// Containers deeper than this are stepped over; sound files nest five deep.
constexpr int modelMaxNesting = 32;

const char* modelFaultText(ModelFault fault);

// Reads a model file (bytes and length) into named objects. Never reads outside the bytes given.
Model* readModel(const uint8_t* bytes, size_t length);

// How smoothing finds the faces around a vertex: every pair of faces, or a list of faces per
// vertex. Both add the same normals in the same order, so they give identical results.
enum class FaceSearch { Pairwise, VertexLists };

// True when at least one vertex index of a occurs among those of b.
bool facesShareVertex(const ModelFace& a, const ModelFace& b);

// Gives every vertex a normal smoothed over 30 degrees, splitting vertices at hard edges and
// welding corners whose normals agree. Face count and order stay. A face of zero area takes no
// part in smoothing; its corners get the normal (0, 1, 0). Returns false, leaving the object as
// it was, when a face refers to a vertex the object does not have.
bool prepareMesh(ModelObject& object, FaceSearch search = FaceSearch::VertexLists);

// Where the camera stands in the model's own space over the player's whole motion (see
// modelPlacement), with what removeHiddenFaces needs to keep a margin.
struct ModelEyePath {
    std::vector<Vec3> eyes; // sampled every 1/20 s over one period of the motion
    double step = 0;        // the longest distance between two samples following each other
    double reach = 0;       // the longest distance of an eye from the model's origin
    Vec3 centre{};          // a ball of this centre and radius holds every eye
    double radius = 0;
    double focalPixels = 0; // pixels per model unit at depth 1 on a 768-pixel-high picture
};
// `projection` is the one the model is drawn with (mainProjection).
ModelEyePath modelEyePath(const Mat4& projection);

// Leaves out of a prepared object the faces that turn their back to the camera all along the
// path, with a margin (model/hidden_faces.cpp gives the rule), and the vertices only they used.
// The kept faces keep their order and every kept vertex its position, normal and texture
// coordinates. A path without a projection (focal length 0) removes nothing.
void removeHiddenFaces(ModelObject& object, const ModelEyePath& path);

// Prepares every object, leaves out its faces that never face the camera (with mainProjection)
// and appends state.modelMeshes, one entry per object in file order. An object that cannot be a
// mesh (no faces, no vertices, a broken face, more than 65,535 prepared vertices) is left out.
void buildModelMeshes(Model* model);

// ---- the pass ---------------------------------------------------------------------------------

struct ModelPlacement {
    Mat4 view;
    Mat4 world;
};

// Where the model stands and how it is turned at scene time t (seconds).
ModelPlacement modelPlacement(float t);
// The sway goes with t, the roll with 0.2 t and the glide with 0.3 t: all three come round
// together after 20 pi seconds, and the placement repeats.
constexpr double modelMotionPeriod = 20 * std::numbers::pi;

// The warm tint of a flashing button at sigma = 2 x seconds since the switch: sigma e^(-8 sigma),
// peak 1 / (8e) at sigma = 1 / 8. The pixel program computes the same on its own.
float switchFlash(float sigma);

// How drawModel shows an object, found by its name compared byte for byte.
struct ModelObjectLook {
    GfxTexture* DemoState::Graphics::*texture; // null member: untextured
    int flashDirection;                        // switchDirection that flashes it; 0 never
};
ModelObjectLook modelObjectLook(const char* name);
// Where an object comes in drawModel's order: 0 the screen, 1 the buttons and the wheel (the
// other parts in front of the body), 2 the body and what lies inside it.
int modelDrawRank(const char* name);

// Stage B, slot B3: sets viewMatrix and worldMatrix and draws every mesh.
void drawModel();
