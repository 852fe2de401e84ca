#include "metaballs/iso_surface.h"

#include <cstdlib>
#include <utility>

#include "metaballs/growable.h"
#include "metaballs/triangle_table.h"

namespace {

constexpr int32_t initialCapacity = 1024;

template <typename T> T* zeroedArray(size_t count) {
    T* block = reallocateArray<T>(nullptr, count);
    for (size_t i = 0; i < count; ++i)
        block[i] = T{};
    return block;
}

} // namespace

IsoSurface::IsoSurface(const ScalarField* surfaceField, float isoLevel, Vec3 lowerCorner,
                       Vec3 upperCorner, int32_t cellCountX, int32_t cellCountY, int32_t cellCountZ,
                       int32_t refinementSteps)
    : field(surfaceField), iso(isoLevel),
      origin(lowerCorner), cellSize{(upperCorner.x - lowerCorner.x) / float(cellCountX),
                                    (upperCorner.y - lowerCorner.y) / float(cellCountY),
                                    (upperCorner.z - lowerCorner.z) / float(cellCountZ)},
      cellsX(cellCountX), cellsY(cellCountY), cellsZ(cellCountZ), bisectionSteps(refinementSteps) {
    size_t points = size_t(cellsX + 1) * size_t(cellsY + 1);
    valuesPrevious = zeroedArray<float>(points);
    valuesCurrent = zeroedArray<float>(points);
    sliceEdgesPrevious = zeroedArray<int32_t>(2 * points);
    sliceEdgesCurrent = zeroedArray<int32_t>(2 * points);
    layerEdges = zeroedArray<int32_t>(points);
    vertices = reallocateArray<SurfaceVertex>(nullptr, initialCapacity);
    vertexCount = 0;
    vertexCapacity = initialCapacity;
    indices = reallocateArray<uint32_t>(nullptr, initialCapacity);
    indexCount = 0;
    indexCapacity = initialCapacity;
}

IsoSurface::~IsoSurface() {
    std::free(valuesPrevious);
    std::free(valuesCurrent);
    std::free(sliceEdgesPrevious);
    std::free(sliceEdgesCurrent);
    std::free(layerEdges);
    std::free(vertices);
    std::free(indices);
}

// Grid points of a slice, rows (iy) outer and points (ix) inner. x and y accumulate the cell size
// from the origin and z takes one multiplication, the same way everywhere, so that samples and
// edge start points agree exactly.
float IsoSurface::sliceZ(int32_t iz) const {
    return origin.z + float(iz) * cellSize.z;
}

template <typename Visit> static void forEachGridPoint(const IsoSurface& s, float z, Visit visit) {
    int32_t p = 0;
    float y = s.origin.y;
    for (int32_t iy = 0; iy <= s.cellsY; ++iy) {
        float x = s.origin.x;
        for (int32_t ix = 0; ix <= s.cellsX; ++ix, ++p) {
            visit(p, ix, iy, Vec3{x, y, z});
            x += s.cellSize.x;
        }
        y += s.cellSize.y;
    }
}

void IsoSurface::sampleSlice(int32_t iz, float* values) {
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t, int32_t, Vec3 point) {
        values[p] = field->value(point);
    });
}

void IsoSurface::findSliceCrossings(int32_t iz, const float* values, int32_t* edges) {
    const int32_t row = cellsX + 1;
    const Vec3 halfX{cellSize.x / 2.0f, 0.0f, 0.0f}, halfY{0.0f, cellSize.y / 2.0f, 0.0f};
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t ix, int32_t iy, Vec3 point) {
        bool here = below(values[p]);
        if (ix < cellsX && below(values[p + 1]) != here)
            edges[2 * p] = createVertex({point.x + halfX.x, point.y, point.z}, halfX, here);
        if (iy < cellsY && below(values[p + row]) != here)
            edges[2 * p + 1] = createVertex({point.x, point.y + halfY.y, point.z}, halfY, here);
    });
}

void IsoSurface::findLayerCrossings(int32_t iz) {
    const Vec3 halfZ{0.0f, 0.0f, cellSize.z / 2.0f};
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t, int32_t, Vec3 point) {
        bool lower = below(valuesPrevious[p]);
        if (lower != below(valuesCurrent[p]))
            layerEdges[p] = createVertex({point.x, point.y, point.z - halfZ.z}, halfZ, lower);
    });
}

// Bisection from the edge midpoint: each step halves the offset and moves towards the end whose
// classification differs from the sample, so the result is the centre of the 1/2^steps piece of
// the edge that holds the crossing. The final position is not sampled again.
Vec3 IsoSurface::refineCrossing(Vec3 start, Vec3 halfEdge, bool referenceBelow) const {
    Vec3 p = start, s = halfEdge;
    for (int32_t i = 0; i < bisectionSteps; ++i) {
        s = {s.x * 0.5f, s.y * 0.5f, s.z * 0.5f};
        if (below(field->value(p)) == referenceBelow)
            p = {p.x + s.x, p.y + s.y, p.z + s.z};
        else
            p = {p.x - s.x, p.y - s.y, p.z - s.z};
    }
    return p;
}

int32_t IsoSurface::createVertex(Vec3 start, Vec3 halfEdge, bool referenceBelow) {
    int32_t index = vertexCount++;
    Vec3 position = refineCrossing(start, halfEdge, referenceBelow);
    Vec3 normal = field->normal(position);
    if (vertexCount > vertexCapacity) {
        vertexCapacity *= 2;
        vertices = reallocateArray(vertices, size_t(vertexCapacity));
    }
    vertices[index] = {position, normal};
    return index;
}

void IsoSurface::emitCells() {
    const int32_t row = cellsX + 1;
    const float* prev = valuesPrevious;
    const float* cur = valuesCurrent;
    for (int32_t iy = 0; iy < cellsY; ++iy) {
        for (int32_t ix = 0; ix < cellsX; ++ix) {
            const int32_t p = iy * row + ix, q = p + row; // q: the point at iy + 1
            int caseIndex = int(below(prev[p])) | int(below(prev[p + 1])) << 1 |
                            int(below(cur[p + 1])) << 2 | int(below(cur[p])) << 3 |
                            int(below(prev[q])) << 4 | int(below(prev[q + 1])) << 5 |
                            int(below(cur[q + 1])) << 6 | int(below(cur[q])) << 7;
            const int8_t* edges = triangleTable[caseIndex];
            if (edges[0] < 0) continue;
            // Where each edge of the table keeps its vertex; only crossed edges are asked for.
            auto edgeVertex = [&](int edge) {
                switch (edge) {
                case 0:
                    return sliceEdgesPrevious[2 * p];
                case 1:
                    return layerEdges[p + 1];
                case 2:
                    return sliceEdgesCurrent[2 * p];
                case 3:
                    return layerEdges[p];
                case 4:
                    return sliceEdgesPrevious[2 * q];
                case 5:
                    return layerEdges[q + 1];
                case 6:
                    return sliceEdgesCurrent[2 * q];
                case 7:
                    return layerEdges[q];
                case 8:
                    return sliceEdgesPrevious[2 * p + 1];
                case 9:
                    return sliceEdgesPrevious[2 * (p + 1) + 1];
                case 10:
                    return sliceEdgesCurrent[2 * (p + 1) + 1];
                default:
                    return sliceEdgesCurrent[2 * p + 1]; // 11
                }
            };
            for (; *edges >= 0; ++edges) {
                if (indexCount + 1 > indexCapacity) {
                    indexCapacity *= 2;
                    indices = reallocateArray(indices, size_t(indexCapacity));
                }
                indices[indexCount++] = uint32_t(edgeVertex(*edges));
            }
        }
    }
}

void IsoSurface::polygonise() {
    vertexCount = 0;
    indexCount = 0;
    sampleSlice(0, valuesPrevious);
    findSliceCrossings(0, valuesPrevious, sliceEdgesPrevious);
    for (int32_t iz = 1; iz <= cellsZ; ++iz) {
        sampleSlice(iz, valuesCurrent);
        findSliceCrossings(iz, valuesCurrent, sliceEdgesCurrent);
        findLayerCrossings(iz);
        emitCells();
        std::swap(valuesPrevious, valuesCurrent);
        std::swap(sliceEdgesPrevious, sliceEdgesCurrent);
    }
}
