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
    belowPrevious = zeroedArray<uint8_t>(points);
    belowCurrent = zeroedArray<uint8_t>(points);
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
    std::free(belowPrevious);
    std::free(belowCurrent);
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

void IsoSurface::sampleSlice(int32_t iz, float* values, uint8_t* belowFlags) {
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t, int32_t, Vec3 point) {
        values[p] = field->value(point);
        belowFlags[p] = below(values[p]);
    });
}

void IsoSurface::findSliceCrossings(int32_t iz, const uint8_t* belowFlags, int32_t* edges) {
    const int32_t row = cellsX + 1;
    const Vec3 halfX{cellSize.x / 2.0f, 0.0f, 0.0f}, halfY{0.0f, cellSize.y / 2.0f, 0.0f};
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t ix, int32_t iy, Vec3 point) {
        const uint8_t here = belowFlags[p];
        if (ix < cellsX && belowFlags[p + 1] != here)
            edges[2 * p] = createVertex({point.x + halfX.x, point.y, point.z}, halfX, here);
        if (iy < cellsY && belowFlags[p + row] != here)
            edges[2 * p + 1] = createVertex({point.x, point.y + halfY.y, point.z}, halfY, here);
    });
}

void IsoSurface::findLayerCrossings(int32_t iz) {
    const Vec3 halfZ{0.0f, 0.0f, cellSize.z / 2.0f};
    forEachGridPoint(*this, sliceZ(iz), [&](int32_t p, int32_t, int32_t, Vec3 point) {
        const uint8_t lower = belowPrevious[p];
        if (lower != belowCurrent[p])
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

// Where each edge of the triangle table keeps its vertex index: in which array, at which grid
// point (dx, dy) from the cell's corner (ix, iy), and in the slice arrays the x-edge (0) or
// y-edge (1) element of that point.
namespace {

enum EdgeArray : uint8_t { slicePrevious, sliceCurrent, layer };
struct EdgeSlot {
    EdgeArray array;
    uint8_t dx, dy, yEdge;
};
constexpr EdgeSlot edgeSlots[12] = {
    {slicePrevious, 0, 0, 0}, {layer, 1, 0, 0},         {sliceCurrent, 0, 0, 0},
    {layer, 0, 0, 0},         {slicePrevious, 0, 1, 0}, {layer, 1, 1, 0},
    {sliceCurrent, 0, 1, 0},  {layer, 0, 1, 0},         {slicePrevious, 0, 0, 1},
    {slicePrevious, 1, 0, 1}, {sliceCurrent, 1, 0, 1},  {sliceCurrent, 0, 0, 1}};

} // namespace

void IsoSurface::emitCells() {
    const int32_t row = cellsX + 1;
    for (int32_t iy = 0; iy < cellsY; ++iy) {
        // The flags of the grid points at iy (0) and iy + 1 (1) in both slices.
        const uint8_t *prev0 = belowPrevious + iy * row, *prev1 = prev0 + row;
        const uint8_t *cur0 = belowCurrent + iy * row, *cur1 = cur0 + row;
        // Walking along x, a cell's corners 1, 2, 5, 6 are the next cell's 0, 3, 4, 7.
        int left = prev0[0] | cur0[0] << 3 | prev1[0] << 4 | cur1[0] << 7;
        for (int32_t ix = 0; ix < cellsX; ++ix) {
            const int right =
                prev0[ix + 1] << 1 | cur0[ix + 1] << 2 | prev1[ix + 1] << 5 | cur1[ix + 1] << 6;
            const int caseIndex = left | right;
            left = (right >> 1 & 0x11) | (right << 1 & 0x88);
            const int8_t* edges = triangleTable[caseIndex];
            if (edges[0] < 0) continue;
            const int32_t p = iy * row + ix;
            for (; *edges >= 0; ++edges) {
                const EdgeSlot& slot = edgeSlots[*edges];
                const int32_t point = p + slot.dx + slot.dy * row;
                const int32_t vertex = slot.array == layer ? layerEdges[point]
                                       : slot.array == slicePrevious
                                           ? sliceEdgesPrevious[2 * point + slot.yEdge]
                                           : sliceEdgesCurrent[2 * point + slot.yEdge];
                if (indexCount + 1 > indexCapacity) {
                    indexCapacity *= 2;
                    indices = reallocateArray(indices, size_t(indexCapacity));
                }
                indices[indexCount++] = uint32_t(vertex);
            }
        }
    }
}

void IsoSurface::polygonise() {
    vertexCount = 0;
    indexCount = 0;
    sampleSlice(0, valuesPrevious, belowPrevious);
    findSliceCrossings(0, belowPrevious, sliceEdgesPrevious);
    for (int32_t iz = 1; iz <= cellsZ; ++iz) {
        sampleSlice(iz, valuesCurrent, belowCurrent);
        findSliceCrossings(iz, belowCurrent, sliceEdgesCurrent);
        findLayerCrossings(iz);
        emitCells();
        std::swap(valuesPrevious, valuesCurrent);
        std::swap(belowPrevious, belowCurrent);
        std::swap(sliceEdgesPrevious, sliceEdgesCurrent);
    }
}
