// libFuzzer target: any bytes through the 3DS reader and mesh preparation. Small objects are
// prepared both ways, which must agree bit for bit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "model/model.h"

namespace {

template <typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Model> model(readModel(data, size));
    for (ModelObject& object : model->objects) {
        ModelObject pairwise = object;
        if (!prepareMesh(object, FaceSearch::VertexLists)) continue;
        if (object.normals.size() != object.vertices.size()) __builtin_trap();
        for (Vec3 n : object.normals)
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) __builtin_trap();
        for (const ModelFace& face : object.faces)
            for (uint32_t v : face)
                if (v >= object.vertices.size()) __builtin_trap();
        // The pairwise form is quadratic in the face count; keep the runs short.
        if (pairwise.faces.size() > 300) continue;
        prepareMesh(pairwise, FaceSearch::Pairwise);
        if (!sameBytes(object.vertices, pairwise.vertices) ||
            !sameBytes(object.normals, pairwise.normals) || !sameBytes(object.uvs, pairwise.uvs) ||
            !sameBytes(object.faces, pairwise.faces))
            __builtin_trap();
    }
    return 0;
}
