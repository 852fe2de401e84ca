// Faces the camera never sees. The player only sways and glides, so the camera's position in the
// player's own space runs along one closed path; a face whose plane keeps that whole path behind
// it, by a margin, is culled in every frame and is left out of its mesh.
//
// How a face is checked: the path is sampled every 1/20 s over the full period of the motion.
// The face goes only when at every sample the eye lies behind the face's plane by more than
//   - the longest step between two samples, so that it holds all along the path between them
//     (a point between two samples lies within half a step of one of them), and
//   - the distance that keeps the face's winding on screen when every corner moves by up to
//     1/32 pixel of a 1024 x 768 picture (eight times the rasterizer's snapping step there):
//     moving each corner by e changes twice the area times the eye's distance to the plane by at
//     most e x D x perimeter, D the longest distance from eye to corner, and a shift of s pixels
//     at a depth of at most D is at most s x D / focal length in model units.
// Then the rasterizer, whose culling decides by the winding of the snapped corners, would cull
// the face at every moment of the show, and leaving it out changes no sample.
#include <algorithm>
#include <cmath>

#include "model/model.h"

namespace {

constexpr int eyeSamplesPerSecond = 20;
constexpr double cornerShiftPixels = 1.0 / 32;
constexpr double referenceHeightPixels = 768;

struct Point {
    double x, y, z;
};

Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double length(Point a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

Point point(Vec3 v) {
    return {v.x, v.y, v.z};
}

// The eye (the view space's origin) in model space: world is a turn and view a shift, so the
// inverse turns the negated shift back with the transposed turn.
Point eyeInModelSpace(const ModelPlacement& placement) {
    const auto& w = placement.world.m;
    const auto& t = placement.view.m[3];
    Point eye{};
    double* out[3] = {&eye.x, &eye.y, &eye.z};
    for (int j = 0; j < 3; ++j)
        *out[j] = -(double(t[0]) * w[j][0] + double(t[1]) * w[j][1] + double(t[2]) * w[j][2]);
    return eye;
}

} // namespace

ModelEyePath modelEyePath(const Mat4& projection) {
    ModelEyePath path;
    const int samples = int(std::ceil(modelMotionPeriod * eyeSamplesPerSecond));
    Point previous{};
    for (int i = 0; i <= samples; ++i) {
        Point eye = eyeInModelSpace(modelPlacement(float(double(i) / eyeSamplesPerSecond)));
        if (i > 0) path.step = std::max(path.step, length(eye - previous));
        path.eyes.push_back({float(eye.x), float(eye.y), float(eye.z)});
        path.reach = std::max(path.reach, length(eye));
        previous = eye;
    }
    // A ball round the path's box holds every eye: most faces of the back lie behind all of it.
    Vec3 low = path.eyes.front(), high = low;
    for (Vec3 e : path.eyes) {
        low = {std::min(low.x, e.x), std::min(low.y, e.y), std::min(low.z, e.z)};
        high = {std::max(high.x, e.x), std::max(high.y, e.y), std::max(high.z, e.z)};
    }
    path.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    for (Vec3 e : path.eyes)
        path.radius = std::max(path.radius, length(point(e) - point(path.centre)));
    // Pixels per model unit at depth 1 on a picture of the reference height.
    path.focalPixels = double(projection.m[1][1]) * referenceHeightPixels / 2;
    return path;
}

void removeHiddenFaces(ModelObject& object, const ModelEyePath& path) {
    if (!(path.focalPixels > 0) || path.eyes.empty()) return;
    double farthestCorner = 0;
    for (Vec3 v : object.vertices)
        farthestCorner = std::max(farthestCorner, length(point(v)));
    const double D = path.reach + farthestCorner;
    const double shiftPerPerimeter = cornerShiftPixels * D * D / path.focalPixels;

    auto hidden = [&](const ModelFace& face) {
        Point a = point(object.vertices[face[0]]), b = point(object.vertices[face[1]]),
              c = point(object.vertices[face[2]]);
        // The outward normal of mesh preparation: (c - b) x (b - a).
        Point e1 = b - a, e2 = c - b;
        Point n{e1.z * e2.y - e1.y * e2.z, e1.x * e2.z - e1.z * e2.x, e1.y * e2.x - e1.x * e2.y};
        const double twiceArea = length(n);
        if (!(twiceArea > 0)) return false;
        n = {n.x / twiceArea, n.y / twiceArea, n.z / twiceArea};
        const double perimeter = length(b - a) + length(c - b) + length(a - c);
        const double margin = path.step + shiftPerPerimeter * perimeter / twiceArea;
        const double limit = n.x * a.x + n.y * a.y + n.z * a.z - margin;
        const Vec3 o = path.centre;
        if (n.x * o.x + n.y * o.y + n.z * o.z + path.radius < limit) return true;
        for (Vec3 e : path.eyes)
            if (!(n.x * e.x + n.y * e.y + n.z * e.z < limit)) return false;
        return true;
    };

    std::vector<ModelFace> kept;
    std::vector<int64_t> newIndex(object.vertices.size(), -1);
    for (const ModelFace& face : object.faces) {
        if (hidden(face)) continue;
        kept.push_back(face);
        for (uint32_t v : face)
            newIndex[v] = 0;
    }
    if (kept.size() == object.faces.size()) return;

    // The vertices the kept faces use, in their old order, each with its values unchanged.
    std::vector<Vec3> vertices, normals;
    std::vector<ModelUv> uvs;
    for (size_t v = 0; v < object.vertices.size(); ++v) {
        if (newIndex[v] < 0) continue;
        newIndex[v] = int64_t(vertices.size());
        vertices.push_back(object.vertices[v]);
        if (v < object.normals.size()) normals.push_back(object.normals[v]);
        if (v < object.uvs.size()) uvs.push_back(object.uvs[v]);
    }
    for (ModelFace& face : kept)
        for (uint32_t& v : face)
            v = uint32_t(newIndex[v]);
    object.faces = std::move(kept);
    object.vertices = std::move(vertices);
    object.normals = std::move(normals);
    object.uvs = std::move(uvs);
}
