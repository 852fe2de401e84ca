// Marching cubes over a regular grid, one slice at a time.
//
// The field is asked for a whole slice of grid points at once, and only the classification of
// two slices is kept, one bit a point. Each crossing of the iso level on a grid edge becomes one
// vertex, found once and shared by every cell around the edge through per-edge index arrays. A
// vertex is placed by bisection from the edge midpoint (not by linear interpolation), the
// crossings of a slice all refined together, and takes its normal from the field. Cells whose
// eight corners agree are passed over 64 at a time, and a layer between two slices lying wholly
// on the same side is skipped. Triangles come from the standard table (triangle_table.h).
//
// Storage is made ready before each slice's walk: the walks themselves only write.
#pragma once

#include <cstdint>

#include "metaballs/scalar_field.h"

// Exactly the vertex layout handed to the device (position + normal, 24 bytes).
struct SurfaceVertex {
    Vec3 position;
    Vec3 normal; // unit length
};
static_assert(sizeof(SurfaceVertex) == 24);

class IsoSurface {
  public:
    // The grid runs from lowerCorner to upperCorner with the given cell counts per axis.
    IsoSurface(const ScalarField* surfaceField, float isoLevel, Vec3 lowerCorner, Vec3 upperCorner,
               int32_t cellCountX, int32_t cellCountY, int32_t cellCountZ, int32_t refinementSteps);
    ~IsoSurface();
    IsoSurface(const IsoSurface&) = delete;
    IsoSurface& operator=(const IsoSurface&) = delete;

    // Rebuilds vertices and indices from the field's current state. The output stays valid until
    // the next call; storage only grows, by doubling.
    void polygonise();

    const ScalarField* field; // not owned
    float iso;     // a value v is below the level when iso >= v (outside, for the ball field)
    Vec3 origin;   // grid point (0, 0, 0)
    Vec3 cellSize; // per axis
    int32_t cellsX, cellsY, cellsZ; // grid points per axis are one more
    int32_t bisectionSteps;

    // A slice's grid points p = iy x (cellsX + 1) + ix, as the field is asked for them: x and y
    // accumulate the cell size from the origin, the z of the slice being sampled is repeated.
    float* pointX;
    float* pointY;
    float* pointZ;
    float* sliceValues;
    // Each point's classification (1 = below), one bit a point: a row of rowWords words per iy,
    // bit ix % 64 of word ix / 64.
    int32_t rowWords;
    uint64_t* belowPrevious;
    uint64_t* belowCurrent;
    int32_t* sliceEdgesPrevious; // [2p] vertex on the x-edge leaving p, [2p + 1] on the y-edge
    int32_t* sliceEdgesCurrent;
    int32_t* layerEdges; // vertex on the z-edge of p between the previous and current slice

    // The crossings of one slice and its layer while they are refined, all together: where
    // bisection stands, its current step, and the classification of the edge's first end.
    float *crossingX, *crossingY, *crossingZ;
    float *stepX, *stepY, *stepZ;
    int32_t* crossingBelow; // -1 below, 0 not
    float* crossingValues;
    Vec3* crossingNormals;
    int32_t crossingCount;
    // The crossed cells of one layer: the grid point at the cell's corner 0 and its case.
    int32_t* cellPoints;
    uint8_t* cellCases;

    SurfaceVertex* vertices;
    int32_t vertexCount;
    int32_t vertexCapacity;
    uint32_t* indices; // triangle list; indexCount is a multiple of 3
    int32_t indexCount;
    int32_t indexCapacity;

  private:
    // How a slice's points lie: all on one side of the level, or on both.
    enum class SliceSides : uint8_t { noneBelow, allBelow, mixed };

    float sliceZ(int32_t iz) const;
    SliceSides sampleSlice(int32_t iz, uint64_t* below);
    void findSliceCrossings(int32_t iz, const uint64_t* below, int32_t* edges);
    void findLayerCrossings(int32_t iz);
    void addCrossing(float x, float y, float z, Vec3 halfEdge, bool referenceBelow);
    void createVertices();
    void emitCells();
};
