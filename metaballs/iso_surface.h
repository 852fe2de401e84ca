// Marching cubes over a regular grid, one slice at a time.
//
// Only two slices of field values are kept. Each crossing of the iso level on a grid edge becomes
// one vertex, found once and shared by every cell around the edge through per-edge index arrays.
// A vertex is placed by bisection from the edge midpoint (not by linear interpolation) and takes
// its normal from the field. Triangles come from the standard table (triangle_table.h).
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

    // Per grid point p = iy x (cellsX + 1) + ix of a slice.
    float* valuesPrevious;
    float* valuesCurrent;
    uint8_t* belowPrevious; // each value's classification (1 = below), found once per sample
    uint8_t* belowCurrent;
    int32_t* sliceEdgesPrevious; // [2p] vertex on the x-edge leaving p, [2p + 1] on the y-edge
    int32_t* sliceEdgesCurrent;
    int32_t* layerEdges; // vertex on the z-edge of p between the previous and current slice

    SurfaceVertex* vertices;
    int32_t vertexCount;
    int32_t vertexCapacity;
    uint32_t* indices; // triangle list; indexCount is a multiple of 3
    int32_t indexCount;
    int32_t indexCapacity;

  private:
    bool below(float v) const { return iso >= v; }
    float sliceZ(int32_t iz) const;
    void sampleSlice(int32_t iz, float* values, uint8_t* belowFlags);
    void findSliceCrossings(int32_t iz, const uint8_t* belowFlags, int32_t* edges);
    void findLayerCrossings(int32_t iz);
    void emitCells();
    int32_t createVertex(Vec3 start, Vec3 halfEdge, bool referenceBelow);
    Vec3 refineCrossing(Vec3 start, Vec3 halfEdge, bool referenceBelow) const;
};
