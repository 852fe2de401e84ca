#include <gtest/gtest.h>

#include <vector>

#include "metaballs/triangle_table.h"
#include "tests/metaballs/mesh_checks.h"

namespace {

std::vector<int> row(int caseIndex) {
    std::vector<int> r;
    for (int i = 0; i < 16 && triangleTable[caseIndex][i] >= 0; ++i)
        r.push_back(triangleTable[caseIndex][i]);
    return r;
}

// Corner positions in grid steps (x, y, z), z running from the previous slice to the current.
const Vec3 corner[8] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                        {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};

TEST(TriangleTable, PublishedRows) {
    struct Case {
        int index;
        std::vector<int> edges;
    } cases[] = {
        {0, {}},
        {1, {0, 8, 3}},
        {2, {0, 1, 9}},
        {3, {1, 8, 3, 9, 8, 1}},
        {7, {2, 8, 3, 2, 10, 8, 10, 9, 8}},
        {23, {2, 10, 9, 2, 9, 7, 2, 7, 3, 7, 9, 4}},
        {254, {0, 3, 8}},
        {255, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row(c.index), c.edges) << "row " << c.index;
}

// Every row names exactly the crossed edges of its case, in whole triangles, 820 in all.
TEST(TriangleTable, RowsCoverTheCrossedEdgesOfTheirCase) {
    int triangles = 0;
    for (int c = 0; c < 256; ++c) {
        std::vector<int> r = row(c);
        ASSERT_LE(r.size(), 15u) << "row " << c;
        ASSERT_EQ(r.size() % 3, 0u) << "row " << c;
        triangles += int(r.size() / 3);
        bool named[12] = {};
        for (int e : r) {
            ASSERT_LT(e, 12) << "row " << c;
            named[e] = true;
        }
        for (int e = 0; e < 12; ++e) {
            bool crossed = ((c >> edgeCorners[e][0]) & 1) != ((c >> edgeCorners[e][1]) & 1);
            EXPECT_EQ(named[e], crossed) << "row " << c << " edge " << e;
        }
    }
    EXPECT_EQ(triangles, 820);
}

// The winding the metaball pass's culling relies on: (b - a) x (c - a) runs from the below end
// of each of the triangle's edges towards the above end.
TEST(TriangleTable, TrianglesTurnTheirCrossProductTowardsTheCornersAbove) {
    auto midpoint = [](int e) {
        Vec3 a = corner[edgeCorners[e][0]], b = corner[edgeCorners[e][1]];
        return Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    };
    for (int c = 0; c < 256; ++c) {
        std::vector<int> r = row(c);
        for (size_t t = 0; t < r.size(); t += 3) {
            Vec3 a = midpoint(r[t]), b = midpoint(r[t + 1]), d = midpoint(r[t + 2]);
            Vec3 n = cross(sub(b, a), sub(d, a));
            double towardsAbove = 0;
            for (size_t k = t; k < t + 3; ++k) {
                int lo = edgeCorners[r[k]][0], hi = edgeCorners[r[k]][1];
                if (!((c >> lo) & 1)) std::swap(lo, hi); // lo: the end below the level
                towardsAbove += dot(n, sub(corner[hi], corner[lo]));
            }
            EXPECT_GT(towardsAbove, 0) << "row " << c << " triangle " << t / 3;
        }
    }
}

} // namespace
