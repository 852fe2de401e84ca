// Mesh preparation: per-corner normals smoothed over 30 degrees, then corners welded back into
// shared vertices where their normals agree. A corner is one slot of a face: corner index
// 3 x face + k, k = 0, 1, 2 in the face's order (a, b, c).
#include <cmath>

#include "model/model.h"

namespace {

// cos 30 degrees; faces exactly 30 degrees apart are smoothed together.
const double smoothingThreshold = std::sqrt(3.0) * 0.5;
// about 2.6 degrees
constexpr float weldThreshold = 0.999f;

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit normal, or the zero vector for a face of zero area (or of non-finite positions),
// whose dot product with every normal is 0, so that it smooths with nothing.
Vec3 unitOrZero(Vec3 n) {
    Vec3 r = normalise(n);
    return finite(r) ? r : Vec3{0, 0, 0};
}

Vec3 faceNormal(const std::vector<Vec3>& vertices, const ModelFace& face) {
    Vec3 a = vertices[face[0]], b = vertices[face[1]], c = vertices[face[2]];
    Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - b.x, c.y - b.y, c.z - b.z};
    return unitOrZero(
        {e1.z * e2.y - e1.y * e2.z, e1.x * e2.z - e1.z * e2.x, e1.y * e2.x - e1.x * e2.y});
}

// Formed in double from the float normals: the products are exact, the sums rounded once each.
bool smoothTogether(Vec3 a, Vec3 b) {
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    return dot >= smoothingThreshold;
}

bool weldTogether(Vec3 a, Vec3 b) {
    float dot = a.z * b.z + a.y * b.y;
    dot = dot + a.x * b.x;
    return dot >= weldThreshold;
}

void add(Vec3& sum, Vec3 v) {
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}

bool inFace(uint32_t vertex, const ModelFace& face) {
    return vertex == face[0] || vertex == face[1] || vertex == face[2];
}

// Every pair of faces i < j in order: each corner of one face whose vertex the other face holds
// takes the other's normal when the two lean by at most 30 degrees.
void smoothPairwise(const std::vector<ModelFace>& faces, const std::vector<Vec3>& faceNormals,
                    std::vector<Vec3>& cornerNormals) {
    for (size_t i = 0; i < faces.size(); ++i) {
        for (size_t j = i + 1; j < faces.size(); ++j) {
            if (!facesShareVertex(faces[i], faces[j]) ||
                !smoothTogether(faceNormals[i], faceNormals[j]))
                continue;
            for (int k = 0; k < 3; ++k)
                if (inFace(faces[i][k], faces[j])) add(cornerNormals[3 * i + k], faceNormals[j]);
            for (int k = 0; k < 3; ++k)
                if (inFace(faces[j][k], faces[i])) add(cornerNormals[3 * j + k], faceNormals[i]);
        }
    }
}

// The same sums from a list of faces per vertex. A corner of face i takes the normals of the
// other faces holding its vertex in increasing face order, which is the order in which the
// pairwise form adds them (pairs (j, i) with j < i come first, then pairs (i, j) with j > i).
void smoothByVertexLists(const std::vector<ModelFace>& faces, size_t vertexCount,
                         const std::vector<Vec3>& faceNormals, std::vector<Vec3>& cornerNormals) {
    // Faces of vertex v: listed[first[v] .. first[v + 1]), increasing, each face once.
    std::vector<uint32_t> first(vertexCount + 1, 0);
    auto eachVertexOnce = [&](size_t f, auto&& visit) {
        const ModelFace& face = faces[f];
        visit(face[0]);
        if (face[1] != face[0]) visit(face[1]);
        if (face[2] != face[0] && face[2] != face[1]) visit(face[2]);
    };
    for (size_t f = 0; f < faces.size(); ++f)
        eachVertexOnce(f, [&](uint32_t v) { ++first[v + 1]; });
    for (size_t v = 0; v < vertexCount; ++v)
        first[v + 1] += first[v];
    std::vector<uint32_t> listed(first[vertexCount]);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (size_t f = 0; f < faces.size(); ++f)
        eachVertexOnce(f, [&](uint32_t v) { listed[fill[v]++] = uint32_t(f); });

    for (size_t i = 0; i < faces.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            uint32_t v = faces[i][k];
            Vec3& sum = cornerNormals[3 * i + k];
            for (uint32_t at = first[v]; at < first[v + 1]; ++at) {
                uint32_t j = listed[at];
                if (j != i && smoothTogether(faceNormals[i], faceNormals[j]))
                    add(sum, faceNormals[j]);
            }
        }
    }
}

} // namespace

bool facesShareVertex(const ModelFace& a, const ModelFace& b) {
    for (uint32_t va : a)
        for (uint32_t vb : b)
            if (va == vb) return true;
    return false;
}

bool prepareMesh(ModelObject& object, FaceSearch search) {
    const size_t vertexCount = object.vertices.size();
    for (const ModelFace& face : object.faces)
        for (uint32_t v : face)
            if (v >= vertexCount) return false;
    const size_t faceCount = object.faces.size(), cornerCount = 3 * faceCount;
    const bool hasUvs = !object.uvs.empty();

    std::vector<Vec3> faceNormals(faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        faceNormals[f] = faceNormal(object.vertices, object.faces[f]);

    std::vector<Vec3> cornerPositions(cornerCount), cornerNormals(cornerCount);
    std::vector<ModelUv> cornerUvs(hasUvs ? cornerCount : 0);
    std::vector<uint32_t> representative(cornerCount);
    for (size_t c = 0; c < cornerCount; ++c) {
        uint32_t v = object.faces[c / 3][c % 3];
        cornerPositions[c] = object.vertices[v];
        cornerNormals[c] = faceNormals[c / 3];
        // A texture-coordinate list shorter than the vertex list leaves the rest at (0, 0).
        if (hasUvs) cornerUvs[c] = v < object.uvs.size() ? object.uvs[v] : ModelUv{0, 0};
        representative[c] = uint32_t(c);
    }

    if (search == FaceSearch::Pairwise)
        smoothPairwise(object.faces, faceNormals, cornerNormals);
    else
        smoothByVertexLists(object.faces, vertexCount, faceNormals, cornerNormals);

    // Only the corners of zero-area faces still have a zero sum: they get the up axis.
    for (Vec3& n : cornerNormals) {
        Vec3 unit = unitOrZero(n);
        n = unit.x == 0 && unit.y == 0 && unit.z == 0 ? Vec3{0, 1, 0} : unit;
    }

    // Welding: corners of one source vertex share its position and texture coordinates, so only
    // their normals decide. The first listed corner that agrees becomes the representative.
    std::vector<std::vector<uint32_t>> cornerLists(vertexCount);
    for (size_t c = 0; c < cornerCount; ++c) {
        std::vector<uint32_t>& list = cornerLists[object.faces[c / 3][c % 3]];
        bool welded = false;
        for (uint32_t other : list) {
            if (weldTogether(cornerNormals[other], cornerNormals[c])) {
                representative[c] = other;
                welded = true;
                break;
            }
        }
        if (!welded) list.push_back(uint32_t(c));
    }

    // Renumbering in the order in which representatives first appear.
    std::vector<int32_t> newIndex(cornerCount, -1);
    std::vector<Vec3> positions, normals;
    std::vector<ModelUv> uvs;
    for (size_t c = 0; c < cornerCount; ++c) {
        uint32_t r = representative[c];
        if (newIndex[r] < 0) {
            newIndex[r] = int32_t(positions.size());
            positions.push_back(cornerPositions[r]);
            normals.push_back(cornerNormals[r]);
            if (hasUvs) uvs.push_back(cornerUvs[r]);
        }
        object.faces[c / 3][c % 3] = uint32_t(newIndex[r]);
    }
    object.vertices = std::move(positions);
    object.normals = std::move(normals);
    object.uvs = std::move(uvs);
    return true;
}
