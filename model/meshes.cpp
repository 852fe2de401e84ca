// One drawable mesh per prepared model object.
#include "model/model.h"

namespace {

struct ModelVertex {
    Vec3 position;
    Vec3 normal;
    ModelUv uv;
};
static_assert(sizeof(ModelVertex) == 32, "the PositionNormalTex layout");

// 16-bit indices address at most 65,535 vertices.
constexpr size_t maxMeshVertices = 65535;

GfxMesh* createMesh(const ModelObject& object) {
    GfxMesh* mesh = gfxCreateMesh(int(object.faces.size()), int(object.vertices.size()));
    auto* vertices = static_cast<ModelVertex*>(gfxLockMeshVertices(mesh));
    for (size_t i = 0; i < object.vertices.size(); ++i)
        vertices[i] = {object.vertices[i], object.normals[i],
                       i < object.uvs.size() ? object.uvs[i] : ModelUv{0, 0}};
    gfxUnlockMeshVertices(mesh);
    // a, c, b: with the mirrored axis order this winds clockwise on screen when the outside of
    // the face looks at the camera, the side that culling of counter-clockwise triangles keeps.
    uint16_t* indices = gfxLockMeshIndices(mesh);
    for (size_t f = 0; f < object.faces.size(); ++f) {
        const ModelFace& face = object.faces[f];
        indices[3 * f] = uint16_t(face[0]);
        indices[3 * f + 1] = uint16_t(face[2]);
        indices[3 * f + 2] = uint16_t(face[1]);
    }
    gfxUnlockMeshIndices(mesh);
    return mesh;
}

} // namespace

void buildModelMeshes(Model* model) {
    const ModelEyePath path = modelEyePath(state.gfx.mainProjection);
    for (ModelObject& object : model->objects) {
        if (!prepareMesh(object)) continue;
        removeHiddenFaces(object, path);
        if (object.faces.empty() || object.vertices.empty() ||
            object.vertices.size() > maxMeshVertices)
            continue;
        state.modelMeshes.push_back({createMesh(object), object.name.c_str()});
    }
}
