#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "metaballs/ball_field.h"
#include "metaballs/iso_surface.h"
#include "metaballs/triangle_table.h"
#include "tests/metaballs/mesh_checks.h"

namespace {

// The system's grid: 24 cells of 1/3 from -4 to 4 on each axis, 3 bisection steps.
struct SystemGrid {
    BallField field;
    IsoSurface surface{&field, 1.0f, {-4, -4, -4}, {4, 4, 4}, 24, 24, 24, 3};
};

std::vector<SurfaceVertex> vertexCopy(const IsoSurface& s) {
    return {s.vertices, s.vertices + s.vertexCount};
}
std::vector<uint32_t> indexCopy(const IsoSurface& s) {
    return {s.indices, s.indices + s.indexCount};
}

bool sameVertices(const std::vector<SurfaceVertex>& a, const IsoSurface& s) {
    return int(a.size()) == s.vertexCount &&
           std::memcmp(a.data(), s.vertices, a.size() * sizeof(SurfaceVertex)) == 0;
}

TEST(IsoSurface, FieldBelowOrAboveEverywhereGivesNothing) {
    SystemGrid nowhereInside;
    SystemGrid everywhereInside;
    everywhereInside.field.append({{0.1f, 0.1f, 0.1f}, 1000.0f}); // >= 20 on the whole grid
    for (SystemGrid* g : {&nowhereInside, &everywhereInside}) {
        g->surface.polygonise();
        EXPECT_EQ(g->surface.vertexCount, 0);
        EXPECT_EQ(g->surface.indexCount, 0);
    }
}

// One ball of radius 0.7: a closed mesh whose vertices sit on odd sixteenths of their edges,
// next to the true crossing, with normals pointing away from the centre.
TEST(IsoSurface, SingleBallGivesAClosedMeshOnItsSphere) {
    SystemGrid g;
    const Vec3 centre{0.1f, 0.1f, 0.1f};
    const double radius = 0.7;
    g.field.append({centre, 0.49f});
    IsoSurface& s = g.surface;
    s.polygonise();

    ASSERT_GT(s.vertexCount, 50);
    MeshTopology topology = meshTopology(s);
    EXPECT_TRUE(isClosed(topology))
        << "boundary " << topology.boundaryEdges << " overused " << topology.overusedEdges
        << " inconsistent " << topology.inconsistentEdges;

    for (int i = 0; i < s.vertexCount; ++i) {
        const SurfaceVertex& v = s.vertices[i];
        GridEdge e = gridEdgeOf(s, v.position);
        ASSERT_GE(e.axis, 0) << "vertex " << i << " is not on a grid edge";
        double sixteenths = e.fraction * 16;
        EXPECT_NEAR(sixteenths, std::round(sixteenths), 1e-3) << "vertex " << i;
        EXPECT_EQ(std::lround(sixteenths) % 2, 1) << "vertex " << i;

        // The true crossing: where the edge's line meets the sphere, solved in doubles.
        double lower[3], step[3] = {0, 0, 0};
        const double origin[3] = {s.origin.x, s.origin.y, s.origin.z};
        const double cell[3] = {s.cellSize.x, s.cellSize.y, s.cellSize.z};
        const double c[3] = {centre.x, centre.y, centre.z};
        for (int a = 0; a < 3; ++a)
            lower[a] = origin[a] + e.index[a] * cell[a] - c[a];
        step[e.axis] = cell[e.axis];
        double qa = 0, qb = 0, qc = -radius * radius;
        for (int a = 0; a < 3; ++a) {
            qa += step[a] * step[a];
            qb += 2 * lower[a] * step[a];
            qc += lower[a] * lower[a];
        }
        double root = std::sqrt(qb * qb - 4 * qa * qc);
        double t0 = (-qb - root) / (2 * qa), t1 = (-qb + root) / (2 * qa);
        double t = (t0 >= 0 && t0 <= 1) ? t0 : t1;
        EXPECT_LE(std::fabs(t - e.fraction) * cell[e.axis], 1.0 / 48 + 1e-5) << "vertex " << i;

        Vec3 out = sub(v.position, centre);
        EXPECT_NEAR(length(v.normal), 1.0, 1e-5);
        EXPECT_GT(dot(v.normal, out) / length(out), 0.99999) << "vertex " << i;
    }

    // The winding the pass's culling relies on: (b - a) x (c - a) points into the ball.
    for (int i = 0; i < s.indexCount; i += 3) {
        Vec3 a = s.vertices[s.indices[i]].position, b = s.vertices[s.indices[i + 1]].position,
             d = s.vertices[s.indices[i + 2]].position;
        Vec3 middle{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
        EXPECT_LT(dot(cross(sub(b, a), sub(d, a)), sub(middle, centre)), 0) << "triangle " << i / 3;
    }
}

// Vertices come one per crossed grid edge, in the order the edges are visited: the crossings
// of slice 0 point by point (x-edge before y-edge), then for each further slice its own
// crossings followed by the z-edges reaching it. Triangles come cell by cell, rows (y) outer and
// cells (x) inner, layer after layer, each the table's row for the cell's corners. Grids of
// unequal sides and cells catch a mix-up of the axes; one wider than 64 points carries rows of
// classification over two words.
TEST(IsoSurface, OneVertexPerCrossedEdgeAndTheTableRowPerCellInVisitingOrder) {
    struct Grid {
        const char* name;
        std::vector<BallSource> sources;
        Vec3 lower, upper;
        int cellsX, cellsY, cellsZ;
    } grids[] = {
        {"two balls",
         {{{-0.4f, 0.1f, 0.0f}, 0.3f}, {{0.5f, -0.2f, 0.3f}, 0.2f}},
         {-1.5f, -1.2f, -1.0f},
         {1.5f, 1.3f, 1.2f},
         10,
         8,
         7},
        {"a row of balls over 71 points",
         {{{-5.5f, 0.0f, 0.0f}, 0.3f},
          {{-2.0f, 0.1f, 0.0f}, 0.3f},
          {{1.5f, 0.0f, 0.1f}, 0.3f},
          {{5.8f, 0.05f, -0.05f}, 0.35f},
          {{6.3f, 0.0f, 0.0f}, 0.2f}},
         {-7.0f, -1.0f, -1.0f},
         {7.0f, 1.1f, 0.9f},
         70,
         7,
         6},
    };
    for (const Grid& grid : grids) {
        SCOPED_TRACE(grid.name);
        BallField field;
        for (const BallSource& source : grid.sources)
            field.append(source);
        IsoSurface s(&field, 1.0f, grid.lower, grid.upper, grid.cellsX, grid.cellsY, grid.cellsZ,
                     3);
        s.polygonise();

        // The grid points as the polygoniser places them: x and y accumulated, z multiplied.
        auto below = [&](int ix, int iy, int iz) {
            float y = s.origin.y;
            for (int k = 0; k < iy; ++k)
                y += s.cellSize.y;
            float x = s.origin.x;
            for (int k = 0; k < ix; ++k)
                x += s.cellSize.x;
            return 1.0f >= field.value({x, y, s.origin.z + float(iz) * s.cellSize.z});
        };
        struct Edge {
            int axis, ix, iy, iz;
            bool operator==(const Edge&) const = default;
            bool operator<(const Edge& o) const {
                return std::tie(axis, ix, iy, iz) < std::tie(o.axis, o.ix, o.iy, o.iz);
            }
        };
        std::vector<Edge> expected;
        for (int iz = 0; iz <= s.cellsZ; ++iz) {
            for (int iy = 0; iy <= s.cellsY; ++iy)
                for (int ix = 0; ix <= s.cellsX; ++ix) {
                    if (ix < s.cellsX && below(ix, iy, iz) != below(ix + 1, iy, iz))
                        expected.push_back({0, ix, iy, iz});
                    if (iy < s.cellsY && below(ix, iy, iz) != below(ix, iy + 1, iz))
                        expected.push_back({1, ix, iy, iz});
                }
            if (iz == 0) continue;
            for (int iy = 0; iy <= s.cellsY; ++iy)
                for (int ix = 0; ix <= s.cellsX; ++ix)
                    if (below(ix, iy, iz - 1) != below(ix, iy, iz))
                        expected.push_back({2, ix, iy, iz - 1});
        }

        std::vector<Edge> found;
        for (int i = 0; i < s.vertexCount; ++i) {
            GridEdge e = gridEdgeOf(s, s.vertices[i].position);
            found.push_back({e.axis, e.index[0], e.index[1], e.index[2]});
        }
        ASSERT_GT(expected.size(), 100u);
        ASSERT_EQ(found, expected);

        // Corner k of the cell at (ix, iy, iz - 1), in the table's numbering.
        const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                  {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
        std::map<Edge, uint32_t> vertexOf;
        for (size_t i = 0; i < expected.size(); ++i)
            vertexOf[expected[i]] = uint32_t(i);
        std::vector<uint32_t> triangles;
        for (int iz = 1; iz <= s.cellsZ; ++iz)
            for (int iy = 0; iy < s.cellsY; ++iy)
                for (int ix = 0; ix < s.cellsX; ++ix) {
                    int caseIndex = 0;
                    for (int k = 0; k < 8; ++k)
                        caseIndex |=
                            int(below(ix + corner[k][0], iy + corner[k][1], iz - 1 + corner[k][2]))
                            << k;
                    for (const int8_t* e = triangleTable[caseIndex]; *e >= 0; ++e) {
                        const int* a = corner[edgeCorners[*e][0]];
                        const int* b = corner[edgeCorners[*e][1]];
                        const int axis = a[0] != b[0] ? 0 : a[1] != b[1] ? 1 : 2;
                        const Edge edge{axis, ix + std::min(a[0], b[0]), iy + std::min(a[1], b[1]),
                                        iz - 1 + std::min(a[2], b[2])};
                        ASSERT_EQ(vertexOf.count(edge), 1u);
                        triangles.push_back(vertexOf[edge]);
                    }
                }
        EXPECT_EQ(indexCopy(s), triangles);
        EXPECT_TRUE(isClosed(meshTopology(s)));
    }
}

// A ball centred on the grid's x = 1 face is cut there and left open: no cap closes it.
TEST(IsoSurface, SurfaceCutByTheGridBoundaryStaysOpen) {
    BallField field;
    field.append({{1.0f, 0.05f, 0.05f}, 0.49f});
    IsoSurface s(&field, 1.0f, {-1, -1, -1}, {1, 1, 1}, 6, 6, 6, 3);
    s.polygonise();

    MeshTopology t = meshTopology(s);
    ASSERT_GT(t.triangles, 0);
    EXPECT_GT(t.boundaryEdges, 8);
    EXPECT_EQ(t.overusedEdges, 0);
    EXPECT_EQ(t.inconsistentEdges, 0);
    auto onFace = [&](uint32_t v) { return std::fabs(s.vertices[v].position.x - 1.0f) < 1e-4f; };
    for (auto [a, b] : t.boundary)
        EXPECT_TRUE(onFace(a) && onFace(b));
    for (int i = 0; i < s.indexCount; i += 3)
        EXPECT_FALSE(onFace(s.indices[i]) && onFace(s.indices[i + 1]) && onFace(s.indices[i + 2]))
            << "triangle " << i / 3 << " lies on the boundary face";
}

// A ball of radius 3 needs more than 1024 vertices. The first run grows the storage while it
// fills it; the second has room from the start. Both give the same arrays, so growing kept the
// vertices found before it. Capacities double from 1024 and never shrink.
TEST(IsoSurface, StorageGrowsByDoublingAndKeepsWhatItHolds) {
    SystemGrid g;
    g.field.append({{0.1f, 0.1f, 0.1f}, 9.0f});
    IsoSurface& s = g.surface;
    s.polygonise();
    ASSERT_GT(s.vertexCount, 1024);
    ASSERT_LE(s.vertexCount, 2048);
    EXPECT_EQ(s.vertexCapacity, 2048);
    int capacity = 1024;
    while (capacity < s.indexCount)
        capacity *= 2;
    EXPECT_EQ(s.indexCapacity, capacity);
    std::vector<SurfaceVertex> grown = vertexCopy(s);
    std::vector<uint32_t> grownIndices = indexCopy(s);

    s.polygonise();
    EXPECT_TRUE(sameVertices(grown, s));
    EXPECT_EQ(indexCopy(s), grownIndices);
    EXPECT_TRUE(isClosed(meshTopology(s)));
    for (int i = 0; i < s.vertexCount; ++i)
        ASSERT_NEAR(length(sub(s.vertices[i].position, {0.1f, 0.1f, 0.1f})), 3.0, 1.0 / 48 + 1e-4);

    g.field.sources[0].weight = 0.49f;
    s.polygonise();
    EXPECT_LT(s.vertexCount, 1024);
    EXPECT_EQ(s.vertexCapacity, 2048);
    EXPECT_EQ(s.indexCapacity, capacity);
}

TEST(IsoSurface, RunningTwiceGivesIdenticalArrays) {
    SystemGrid g;
    g.field.append({{-0.9f, 0.3f, 0.2f}, 1.44f});
    g.field.append({{0.8f, -0.1f, -0.5f}, 0.49f});
    g.surface.polygonise();
    std::vector<SurfaceVertex> first = vertexCopy(g.surface);
    std::vector<uint32_t> firstIndices = indexCopy(g.surface);
    ASSERT_FALSE(first.empty());
    g.surface.polygonise();
    EXPECT_TRUE(sameVertices(first, g.surface));
    EXPECT_EQ(indexCopy(g.surface), firstIndices);
}

} // namespace
