// Checks on the polygoniser's output shared by the metaball tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "metaballs/iso_surface.h"

struct MeshTopology {
    int triangles = 0;
    int badIndices = 0;        // indices at or past the vertex count
    int degenerate = 0;        // triangles naming a vertex twice
    int boundaryEdges = 0;     // edges of one triangle only: holes or cut-open borders
    int overusedEdges = 0;     // edges of more than two triangles
    int inconsistentEdges = 0; // edges two triangles run along in the same direction
    std::vector<std::pair<uint32_t, uint32_t>> boundary;
};

inline MeshTopology meshTopology(const IsoSurface& s) {
    MeshTopology t;
    t.triangles = s.indexCount / 3;
    std::map<std::pair<uint32_t, uint32_t>, int> directed, undirected;
    for (int i = 0; i + 2 < s.indexCount; i += 3) {
        uint32_t v[3] = {s.indices[i], s.indices[i + 1], s.indices[i + 2]};
        for (uint32_t x : v)
            if (x >= uint32_t(s.vertexCount)) ++t.badIndices;
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) ++t.degenerate;
        for (int e = 0; e < 3; ++e) {
            uint32_t a = v[e], b = v[(e + 1) % 3];
            ++directed[{a, b}];
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    }
    for (const auto& [edge, uses] : directed)
        if (uses > 1) ++t.inconsistentEdges;
    for (const auto& [edge, uses] : undirected) {
        if (uses == 1) t.boundary.push_back(edge);
        if (uses > 2) ++t.overusedEdges;
    }
    t.boundaryEdges = int(t.boundary.size());
    return t;
}

// A closed, consistently wound surface without degenerate triangles.
inline bool isClosed(const MeshTopology& t) {
    return t.triangles > 0 && t.badIndices == 0 && t.degenerate == 0 && t.boundaryEdges == 0 &&
           t.overusedEdges == 0 && t.inconsistentEdges == 0;
}

// The grid edge a vertex lies on: the axis it runs along, the grid point at its lower end, and
// how far along the edge the vertex is (0..1).
struct GridEdge {
    int axis = -1; // 0 x, 1 y, 2 z; -1 when the point is not on exactly one grid edge
    int index[3] = {};
    double fraction = 0;
};

inline GridEdge gridEdgeOf(const IsoSurface& s, Vec3 p) {
    const double coord[3] = {p.x, p.y, p.z};
    const double origin[3] = {s.origin.x, s.origin.y, s.origin.z};
    const double cell[3] = {s.cellSize.x, s.cellSize.y, s.cellSize.z};
    GridEdge e;
    int offGrid = 0;
    for (int a = 0; a < 3; ++a) {
        double u = (coord[a] - origin[a]) / cell[a];
        double whole = std::floor(u + 1e-4);
        if (std::fabs(u - std::round(u)) < 1e-4) {
            e.index[a] = int(std::lround(u));
        } else {
            ++offGrid;
            e.axis = a;
            e.index[a] = int(whole);
            e.fraction = u - whole;
        }
    }
    if (offGrid != 1) e.axis = -1;
    return e;
}

inline Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double dot(Vec3 a, Vec3 b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
