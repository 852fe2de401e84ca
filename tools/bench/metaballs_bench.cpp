// The metaball pieces of vantrel-bench: the polygoniser on the real field over a sweep of
// phases, beside a plain marching cubes on the same field and grid, for comparison: each cell on
// its own with its eight corners sampled, crossings placed by linear interpolation, no vertex
// shared between cells, normals from the field as ours has them. The two sweep in turns, a few
// rounds each, and the figures are the medians of their rounds, so that a burst of other work on
// the machine falls on a round of one or the other and not on a whole figure.
#include <vector>

#include "metaballs/metaballs.h"
#include "metaballs/triangle_table.h"
#include "tools/bench/bench.h"

namespace {

constexpr int sweepFrames = 1000;
constexpr float phaseStep = 0.1f; // phases 0 to 100: the blob in all its shapes
constexpr int warmUpFrames = 20;
constexpr int rounds = 5;

// Corner offsets in cells, in the triangle table's numbering.
constexpr int cornerOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                    {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};

// The same grid as the pass's surface, walked cell by cell into a triangle list.
void polygonisePlain(const IsoSurface& grid, std::vector<SurfaceVertex>& triangles) {
    triangles.clear();
    const ScalarField& field = *grid.field;
    for (int iz = 0; iz < grid.cellsZ; ++iz)
        for (int iy = 0; iy < grid.cellsY; ++iy)
            for (int ix = 0; ix < grid.cellsX; ++ix) {
                Vec3 corner[8];
                float value[8];
                int caseIndex = 0;
                for (int k = 0; k < 8; ++k) {
                    const int* o = cornerOffset[k];
                    corner[k] = {grid.origin.x + float(ix + o[0]) * grid.cellSize.x,
                                 grid.origin.y + float(iy + o[1]) * grid.cellSize.y,
                                 grid.origin.z + float(iz + o[2]) * grid.cellSize.z};
                    value[k] = field.value(corner[k]);
                    if (grid.iso >= value[k]) caseIndex |= 1 << k;
                }
                const int8_t* row = triangleTable[caseIndex];
                if (row[0] < 0) continue;
                SurfaceVertex onEdge[12];
                for (int e = 0; e < 12; ++e) {
                    int a = edgeCorners[e][0], b = edgeCorners[e][1];
                    if (((caseIndex >> a) & 1) == ((caseIndex >> b) & 1)) continue;
                    float t = (grid.iso - value[a]) / (value[b] - value[a]);
                    Vec3 p{corner[a].x + t * (corner[b].x - corner[a].x),
                           corner[a].y + t * (corner[b].y - corner[a].y),
                           corner[a].z + t * (corner[b].z - corner[a].z)};
                    onEdge[e] = {p, field.normal(p)};
                }
                for (; *row >= 0; ++row)
                    triangles.push_back(onEdge[*row]);
            }
}

template <typename Frame> double msPerFrame(MetaballScene& scene, Frame frame) {
    double start = benchNowMs();
    for (int i = 0; i < sweepFrames; ++i) {
        placeMetaballs(scene.field, float(i) * phaseStep);
        frame();
    }
    return (benchNowMs() - start) / sweepFrames;
}

} // namespace

void benchMetaballs() {
    MetaballScene scene;
    IsoSurface& surface = scene.surface;
    std::vector<SurfaceVertex> plain;
    auto ours = [&] { surface.polygonise(); };
    auto plainFrame = [&] { polygonisePlain(surface, plain); };
    for (int i = 0; i < warmUpFrames; ++i) {
        placeMetaballs(scene.field, float(i) * phaseStep);
        ours();
        plainFrame();
    }
    std::vector<double> oursMs, plainMs;
    for (int round = 0; round < rounds; ++round) {
        oursMs.push_back(msPerFrame(scene, ours));
        plainMs.push_back(msPerFrame(scene, plainFrame));
    }
    benchReport("polygonise_ms", benchMedian(oursMs));
    benchReport("polygonise_plain_ms", benchMedian(plainMs));
    placeMetaballs(scene.field, 0.0f);
    surface.polygonise();
    benchReport("mc_phase0_vertices", surface.vertexCount);
    benchReport("mc_phase0_triangles", surface.indexCount / 3);
}
