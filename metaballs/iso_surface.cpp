#include "metaballs/iso_surface.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "metaballs/float4.h"
#include "metaballs/growable.h"
#include "metaballs/triangle_table.h"

namespace {

constexpr int32_t initialCapacity = 1024;
constexpr int32_t wordBits = 64;

template <typename T> T* zeroedArray(size_t count) {
    T* block = reallocateArray<T>(nullptr, count);
    for (size_t i = 0; i < count; ++i)
        block[i] = T{};
    return block;
}

// The classification bit of point ix in a row.
uint32_t bitAt(const uint64_t* row, int32_t ix) {
    return uint32_t(row[ix / wordBits] >> (ix % wordBits) & 1);
}

// Word w of a row shifted down by one point: bit b is the row's bit of point 64 w + b + 1.
uint64_t nextPoints(const uint64_t* row, int32_t w, int32_t words) {
    const uint64_t carried = w + 1 < words ? row[w + 1] << (wordBits - 1) : 0;
    return row[w] >> 1 | carried;
}

// The bits of word w that stand for points ix < end.
uint64_t pointsBefore(int32_t end, int32_t w) {
    const int32_t n = end - w * wordBits;
    if (n >= wordBits) return ~uint64_t(0);
    return n <= 0 ? 0 : (uint64_t(1) << n) - 1;
}

// Indices the triangle table lists for each case.
const std::array<uint8_t, 256>& caseIndexCounts() {
    static const std::array<uint8_t, 256> counts = [] {
        std::array<uint8_t, 256> c{};
        for (int caseIndex = 0; caseIndex < 256; ++caseIndex)
            while (triangleTable[caseIndex][c[caseIndex]] >= 0)
                ++c[caseIndex];
        return c;
    }();
    return counts;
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
    const size_t points = size_t(cellsX + 1) * size_t(cellsY + 1);
    pointX = zeroedArray<float>(points);
    pointY = zeroedArray<float>(points);
    pointZ = zeroedArray<float>(points);
    sliceValues = zeroedArray<float>(points);
    size_t p = 0;
    float y = origin.y;
    for (int32_t iy = 0; iy <= cellsY; ++iy) {
        float x = origin.x;
        for (int32_t ix = 0; ix <= cellsX; ++ix, ++p) {
            pointX[p] = x;
            pointY[p] = y;
            x += cellSize.x;
        }
        y += cellSize.y;
    }
    rowWords = (cellsX + 1 + wordBits - 1) / wordBits;
    belowPrevious = zeroedArray<uint64_t>(size_t(rowWords) * size_t(cellsY + 1));
    belowCurrent = zeroedArray<uint64_t>(size_t(rowWords) * size_t(cellsY + 1));
    sliceEdgesPrevious = zeroedArray<int32_t>(2 * points);
    sliceEdgesCurrent = zeroedArray<int32_t>(2 * points);
    layerEdges = zeroedArray<int32_t>(points);
    // A slice has at most two crossings a point, its layer one more; and room to round up to a
    // group of four.
    const size_t crossings = 3 * points + 3;
    crossingX = zeroedArray<float>(crossings);
    crossingY = zeroedArray<float>(crossings);
    crossingZ = zeroedArray<float>(crossings);
    stepX = zeroedArray<float>(crossings);
    stepY = zeroedArray<float>(crossings);
    stepZ = zeroedArray<float>(crossings);
    crossingBelow = zeroedArray<int32_t>(crossings);
    crossingValues = zeroedArray<float>(crossings);
    crossingNormals = zeroedArray<Vec3>(crossings);
    crossingCount = 0;
    cellPoints = zeroedArray<int32_t>(size_t(cellsX) * size_t(cellsY));
    cellCases = zeroedArray<uint8_t>(size_t(cellsX) * size_t(cellsY));
    vertices = reallocateArray<SurfaceVertex>(nullptr, initialCapacity);
    vertexCount = 0;
    vertexCapacity = initialCapacity;
    indices = reallocateArray<uint32_t>(nullptr, initialCapacity);
    indexCount = 0;
    indexCapacity = initialCapacity;
}

IsoSurface::~IsoSurface() {
    for (void* block : std::initializer_list<void*>{pointX,
                                                    pointY,
                                                    pointZ,
                                                    sliceValues,
                                                    belowPrevious,
                                                    belowCurrent,
                                                    sliceEdgesPrevious,
                                                    sliceEdgesCurrent,
                                                    layerEdges,
                                                    crossingX,
                                                    crossingY,
                                                    crossingZ,
                                                    stepX,
                                                    stepY,
                                                    stepZ,
                                                    crossingBelow,
                                                    crossingValues,
                                                    crossingNormals,
                                                    cellPoints,
                                                    cellCases,
                                                    vertices,
                                                    indices})
        std::free(block);
}

// z takes one multiplication, the same way everywhere, so that samples and edge start points
// agree exactly.
float IsoSurface::sliceZ(int32_t iz) const {
    return origin.z + float(iz) * cellSize.z;
}

// Visits the set bits of a word in ascending order, as the points they stand for.
template <typename Visit> static void forEachBit(uint64_t bits, int32_t w, Visit visit) {
    for (; bits != 0; bits &= bits - 1)
        visit(w * wordBits + std::countr_zero(bits), std::countr_zero(bits));
}

// The whole slice from the field in one request, then its classification row by row, four
// values at a time.
IsoSurface::SliceSides IsoSurface::sampleSlice(int32_t iz, uint64_t* below) {
    const int32_t row = cellsX + 1;
    const int32_t points = row * (cellsY + 1);
    const float z = sliceZ(iz);
    for (int32_t p = 0; p < points; ++p)
        pointZ[p] = z;
    field->values(pointX, pointY, pointZ, points, sliceValues);

    const Float4 level = {iso, iso, iso, iso};
    const float* values = sliceValues;
    uint64_t anyBelow = 0;
    bool everyBelow = true;
    for (int32_t iy = 0; iy <= cellsY; ++iy, values += row, below += rowWords) {
        for (int32_t w = 0; w < rowWords; ++w)
            below[w] = 0;
        int32_t ix = 0;
        // Groups of four start at multiples of four, so none straddles two words.
        for (; ix + 4 <= row; ix += 4)
            below[ix / wordBits] |= uint64_t(laneBits(level >= loadFloat4(values + ix)))
                                    << (ix % wordBits);
        for (; ix < row; ++ix)
            below[ix / wordBits] |= uint64_t(iso >= values[ix]) << (ix % wordBits);
        for (int32_t w = 0; w < rowWords; ++w) {
            anyBelow |= below[w];
            everyBelow = everyBelow && below[w] == pointsBefore(row, w);
        }
    }
    if (anyBelow == 0) return SliceSides::noneBelow;
    return everyBelow ? SliceSides::allBelow : SliceSides::mixed;
}

void IsoSurface::addCrossing(float x, float y, float z, Vec3 halfEdge, bool referenceBelow) {
    const int32_t i = crossingCount++;
    crossingX[i] = x;
    crossingY[i] = y;
    crossingZ[i] = z;
    stepX[i] = halfEdge.x;
    stepY[i] = halfEdge.y;
    stepZ[i] = halfEdge.z;
    crossingBelow[i] = referenceBelow ? -1 : 0;
}

// Point by point, rows (iy) outer and points (ix) inner, the x-edge before the y-edge.
void IsoSurface::findSliceCrossings(int32_t iz, const uint64_t* below, int32_t* edges) {
    const int32_t row = cellsX + 1;
    const float z = sliceZ(iz);
    const Vec3 halfX{cellSize.x / 2.0f, 0.0f, 0.0f}, halfY{0.0f, cellSize.y / 2.0f, 0.0f};
    for (int32_t iy = 0; iy <= cellsY; ++iy) {
        const uint64_t* here = below + iy * rowWords;
        const uint64_t* up = iy < cellsY ? here + rowWords : nullptr;
        for (int32_t w = 0; w < rowWords; ++w) {
            const uint64_t xEdges =
                (here[w] ^ nextPoints(here, w, rowWords)) & pointsBefore(cellsX, w);
            const uint64_t yEdges = up ? here[w] ^ up[w] : 0;
            forEachBit(xEdges | yEdges, w, [&](int32_t ix, int32_t bit) {
                const int32_t p = iy * row + ix;
                const bool hereBelow = here[w] >> bit & 1;
                if (xEdges >> bit & 1) {
                    edges[2 * p] = vertexCount + crossingCount;
                    addCrossing(pointX[p] + halfX.x, pointY[p], z, halfX, hereBelow);
                }
                if (yEdges >> bit & 1) {
                    edges[2 * p + 1] = vertexCount + crossingCount;
                    addCrossing(pointX[p], pointY[p] + halfY.y, z, halfY, hereBelow);
                }
            });
        }
    }
}

void IsoSurface::findLayerCrossings(int32_t iz) {
    const int32_t row = cellsX + 1;
    const float z = sliceZ(iz);
    const Vec3 halfZ{0.0f, 0.0f, cellSize.z / 2.0f};
    for (int32_t iy = 0; iy <= cellsY; ++iy) {
        const uint64_t* lower = belowPrevious + iy * rowWords;
        const uint64_t* upper = belowCurrent + iy * rowWords;
        for (int32_t w = 0; w < rowWords; ++w)
            forEachBit(lower[w] ^ upper[w], w, [&](int32_t ix, int32_t bit) {
                const int32_t p = iy * row + ix;
                layerEdges[p] = vertexCount + crossingCount;
                addCrossing(pointX[p], pointY[p], z - halfZ.z, halfZ, lower[w] >> bit & 1);
            });
    }
}

// Bisection from the edge midpoint, every pending crossing at once, step by step: each step
// halves the offset and moves towards the end whose classification differs from the sample,
// so the result is the centre of the 1/2^steps piece of the edge that holds the crossing. The
// final position is not sampled again; the normal is taken there.
void IsoSurface::createVertices() {
    const int32_t n = crossingCount;
    if (n == 0) return;
    // Whole groups of four: the arrays have room for the last group's unused lanes.
    const int32_t lanes = (n + 3) / 4 * 4;
    const Float4 level = {iso, iso, iso, iso};
    const Int4 signBit = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t step = 0; step < bisectionSteps; ++step) {
        for (int32_t i = 0; i < lanes; i += 4) {
            storeFloat4(stepX + i, loadFloat4(stepX + i) * 0.5f);
            storeFloat4(stepY + i, loadFloat4(stepY + i) * 0.5f);
            storeFloat4(stepZ + i, loadFloat4(stepZ + i) * 0.5f);
        }
        field->values(crossingX, crossingY, crossingZ, n, crossingValues);
        // p + s where the sample's side is the reference's, else p + (-s), which is p - s.
        for (int32_t i = 0; i < lanes; i += 4) {
            const Int4 agree =
                (level >= loadFloat4(crossingValues + i)) == loadInt4(crossingBelow + i);
            const Int4 flip = ~agree & signBit;
            storeFloat4(crossingX + i,
                        loadFloat4(crossingX + i) + flipSign(loadFloat4(stepX + i), flip));
            storeFloat4(crossingY + i,
                        loadFloat4(crossingY + i) + flipSign(loadFloat4(stepY + i), flip));
            storeFloat4(crossingZ + i,
                        loadFloat4(crossingZ + i) + flipSign(loadFloat4(stepZ + i), flip));
        }
    }
    field->normals(crossingX, crossingY, crossingZ, n, crossingNormals);
    growToFit(vertices, vertexCapacity, vertexCount + n);
    for (int32_t i = 0; i < n; ++i)
        vertices[vertexCount + i] = {{crossingX[i], crossingY[i], crossingZ[i]},
                                     crossingNormals[i]};
    vertexCount += n;
    crossingCount = 0;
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

// The layer's crossed cells first, found 64 at a time from the classification words (a cell is
// crossed unless its eight corners agree), in the order rows (iy) outer, cells (ix) inner; then,
// with room made for all their indices, their triangles.
void IsoSurface::emitCells() {
    const int32_t row = cellsX + 1;
    const std::array<uint8_t, 256>& counts = caseIndexCounts();
    int32_t cells = 0, needed = 0;
    for (int32_t iy = 0; iy < cellsY; ++iy) {
        // The flags of the grid points at iy (0) and iy + 1 (1) in both slices.
        const uint64_t *prev0 = belowPrevious + iy * rowWords, *prev1 = prev0 + rowWords;
        const uint64_t *cur0 = belowCurrent + iy * rowWords, *cur1 = cur0 + rowWords;
        // Per point of the row: one of its four flags set, all four set.
        auto anySet = [&](int32_t w) { return prev0[w] | prev1[w] | cur0[w] | cur1[w]; };
        auto allSet = [&](int32_t w) { return prev0[w] & prev1[w] & cur0[w] & cur1[w]; };
        for (int32_t w = 0; w < rowWords; ++w) {
            const uint64_t any = anySet(w), all = allSet(w);
            const bool last = w + 1 == rowWords;
            const uint64_t anyNext = any >> 1 | (last ? 0 : anySet(w + 1) << (wordBits - 1));
            const uint64_t allNext = all >> 1 | (last ? 0 : allSet(w + 1) << (wordBits - 1));
            const uint64_t crossed =
                ((any & ~all) | (anyNext & ~allNext) | (any ^ anyNext)) & pointsBefore(cellsX, w);
            forEachBit(crossed, w, [&](int32_t ix, int32_t) {
                const int caseIndex = bitAt(prev0, ix) | bitAt(prev0, ix + 1) << 1 |
                                      bitAt(cur0, ix + 1) << 2 | bitAt(cur0, ix) << 3 |
                                      bitAt(prev1, ix) << 4 | bitAt(prev1, ix + 1) << 5 |
                                      bitAt(cur1, ix + 1) << 6 | bitAt(cur1, ix) << 7;
                cellPoints[cells] = iy * row + ix;
                cellCases[cells] = uint8_t(caseIndex);
                needed += counts[caseIndex];
                ++cells;
            });
        }
    }
    growToFit(indices, indexCapacity, indexCount + needed);
    // Each table edge's vertex index at grid point p of the cell's corner: at[e][scale[e] * p].
    const int32_t* at[12];
    int32_t scale[12];
    for (int e = 0; e < 12; ++e) {
        const EdgeSlot& slot = edgeSlots[e];
        const int32_t offset = slot.dx + slot.dy * row;
        if (slot.array == layer) {
            at[e] = layerEdges + offset;
            scale[e] = 1;
        } else {
            const int32_t* edges =
                slot.array == slicePrevious ? sliceEdgesPrevious : sliceEdgesCurrent;
            at[e] = edges + 2 * offset + slot.yEdge;
            scale[e] = 2;
        }
    }
    uint32_t* out = indices + indexCount;
    for (int32_t c = 0; c < cells; ++c) {
        const int32_t p = cellPoints[c];
        const int8_t* edges = triangleTable[cellCases[c]];
        for (int k = 0; k < counts[cellCases[c]]; ++k)
            *out++ = uint32_t(at[edges[k]][scale[edges[k]] * p]);
    }
    indexCount += needed;
}

// Slices whose points all lie on one side have no crossings of their own; a layer between two
// such slices on the same side has no crossed cell and is skipped whole.
void IsoSurface::polygonise() {
    vertexCount = 0;
    indexCount = 0;
    SliceSides previous = sampleSlice(0, belowPrevious);
    if (previous == SliceSides::mixed) findSliceCrossings(0, belowPrevious, sliceEdgesPrevious);
    createVertices();
    for (int32_t iz = 1; iz <= cellsZ; ++iz) {
        const SliceSides current = sampleSlice(iz, belowCurrent);
        if (current == SliceSides::mixed) findSliceCrossings(iz, belowCurrent, sliceEdgesCurrent);
        const bool layerCrossed = current == SliceSides::mixed || current != previous;
        if (layerCrossed) findLayerCrossings(iz);
        createVertices();
        if (layerCrossed) emitCells();
        std::swap(belowPrevious, belowCurrent);
        std::swap(sliceEdgesPrevious, sliceEdgesCurrent);
        previous = current;
    }
}
