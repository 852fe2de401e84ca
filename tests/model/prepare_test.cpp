#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

#include "tests/model/fixtures.h"

namespace {

bool sameBits(Vec3 a, Vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
double dot(Vec3 a, Vec3 b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
double length(Vec3 v) {
    return std::sqrt(dot(v, v));
}

// What every prepared object must satisfy, whatever its shape: faces keep their count, order and
// the positions and texture coordinates of their corners; every vertex has a unit normal; new
// vertices are numbered in the order in which the corners first use them.
void expectPrepared(const ModelObject& before, const ModelObject& after) {
    ASSERT_EQ(after.faces.size(), before.faces.size());
    ASSERT_EQ(after.normals.size(), after.vertices.size());
    EXPECT_EQ(after.uvs.size(), before.uvs.empty() ? 0 : after.vertices.size());
    uint32_t next = 0;
    for (size_t f = 0; f < after.faces.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            uint32_t v = after.faces[f][k], source = before.faces[f][k];
            ASSERT_LE(v, next) << "face " << f << " corner " << k;
            if (v == next) ++next;
            EXPECT_TRUE(sameBits(after.vertices[v], before.vertices[source]));
            if (!before.uvs.empty()) {
                EXPECT_EQ(after.uvs[v].u, before.uvs[source].u);
                EXPECT_EQ(after.uvs[v].v, before.uvs[source].v);
            }
        }
    }
    EXPECT_EQ(next, after.vertices.size()) << "every vertex is used";
    for (Vec3 n : after.normals)
        EXPECT_NEAR(length(n), 1.0, 1e-6);
}

ModelObject prepared(const ModelObject& object) {
    ModelObject out = object;
    EXPECT_TRUE(prepareMesh(out));
    expectPrepared(object, out);
    return out;
}

// Normals of the vertices that were made from source vertex `source`.
std::vector<Vec3> normalsOf(const ModelObject& before, const ModelObject& after, uint32_t source) {
    std::set<uint32_t> seen;
    std::vector<Vec3> out;
    for (size_t f = 0; f < before.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            if (before.faces[f][k] == source && seen.insert(after.faces[f][k]).second)
                out.push_back(after.normals[after.faces[f][k]]);
    return out;
}

Vec3 rotated(Vec3 p, Vec3 axis, double angle) {
    double l = length(axis), kx = axis.x / l, ky = axis.y / l, kz = axis.z / l;
    double c = std::cos(angle), s = std::sin(angle), d = kx * p.x + ky * p.y + kz * p.z;
    return {float(p.x * c + (ky * p.z - kz * p.y) * s + kx * d * (1 - c)),
            float(p.y * c + (kz * p.x - kx * p.z) * s + ky * d * (1 - c)),
            float(p.z * c + (kx * p.y - ky * p.x) * s + kz * d * (1 - c))};
}

double degreesBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(a, b) / (length(a) * length(b)), -1.0, 1.0)) * 180 / M_PI;
}

Vec3 fileNormal(const std::vector<Vec3>& p, ModelFace f) {
    Vec3 a = p[f[0]], b = p[f[1]], c = p[f[2]];
    Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

} // namespace

TEST(MeshPreparation, FacesShareVertexComparesAllNinePairs) {
    const ModelFace face{1, 2, 3};
    const struct {
        ModelFace other;
        bool shares;
    } cases[] = {{{4, 5, 6}, false}, {{1, 5, 6}, true}, {{5, 1, 6}, true}, {{5, 6, 1}, true},
                 {{2, 5, 6}, true},  {{5, 6, 3}, true}, {{3, 2, 1}, true}, {{0, 0, 0}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(facesShareVertex(face, c.other), c.shares);
        EXPECT_EQ(facesShareVertex(c.other, face), c.shares);
    }
}

TEST(MeshPreparation, FlatSquareKeepsFourVerticesWithThePlaneNormal) {
    // Counter-clockwise seen from above (file z up): the normal points up, the reader's +y.
    ModelObject square =
        objectFromFile({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    ModelObject out = prepared(square);
    ASSERT_EQ(out.vertices.size(), 4u);
    for (Vec3 n : out.normals) {
        EXPECT_EQ(n.x, 0);
        EXPECT_EQ(n.y, 1);
        EXPECT_EQ(n.z, 0);
    }
}

TEST(MeshPreparation, ClosedCubeSplitsEveryCornerIntoItsThreeSides) {
    ModelObject cube = objectFromFile(cubeVertices(), cubeFaces());
    ModelObject out = prepared(cube);
    ASSERT_EQ(out.vertices.size(), 24u);
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        Vec3 n = out.normals[i], p = out.vertices[i];
        // One of the six axis directions, pointing out of the cube.
        EXPECT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f);
        EXPECT_GT(dot(n, {p.x - 0.5f, p.y - 0.5f, p.z - 0.5f}), 0.0) << i;
    }
    for (uint32_t v = 0; v < 8; ++v)
        EXPECT_EQ(normalsOf(cube, out, v).size(), 3u);
}

TEST(MeshPreparation, HingeSmoothsUpToThirtyDegrees) {
    const struct {
        double degrees;
        size_t vertices;
    } cases[] = {{0, 4}, {29, 4}, {31, 6}, {90, 6}};
    for (const auto& c : cases) {
        double a = c.degrees * M_PI / 180;
        // Two triangles on the edge (0, 0, 0)-(1, 0, 0); the second bent down by the angle.
        std::vector<Vec3> p = {
            {0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, float(-std::cos(a)), float(-std::sin(a))}};
        std::vector<ModelFace> faces = {{0, 1, 2}, {1, 0, 3}};
        ASSERT_NEAR(degreesBetween(fileNormal(p, faces[0]), fileNormal(p, faces[1])), c.degrees,
                    1e-4);
        ModelObject hinge = objectFromFile(p, faces);
        ModelObject out = prepared(hinge);
        EXPECT_EQ(out.vertices.size(), c.vertices) << c.degrees;
        if (c.vertices == 4) {
            // The shared corners take the sum of both normals: the bisector.
            for (uint32_t shared : {0u, 1u}) {
                std::vector<Vec3> n = normalsOf(hinge, out, shared);
                ASSERT_EQ(n.size(), 1u);
                EXPECT_NEAR(degreesBetween(n[0], {0, 1, 0}), c.degrees / 2, 1e-3);
            }
        }
    }
}

// Three triangles around one vertex, the middle one 20 degrees from each of the others and those
// two about 34 degrees apart: smoothing is not transitive, so the centre becomes three vertices.
TEST(MeshPreparation, NonTransitiveFanGivesTheCentreThreeVertices) {
    const double alpha = 62 * M_PI / 180, beta = 50 * M_PI / 180, fold = 20 * M_PI / 180;
    auto rim = [](double angle) { return Vec3{float(std::cos(angle)), float(std::sin(angle)), 0}; };
    Vec3 p2 = rim(-alpha / 2), p3 = rim(alpha / 2);
    std::vector<Vec3> p = {{0, 0, 0},
                           rotated(rim(-alpha / 2 - beta), p2, fold),
                           p2,
                           p3,
                           rotated(rim(alpha / 2 + beta), p3, -fold)};
    std::vector<ModelFace> faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    Vec3 n1 = fileNormal(p, faces[0]), n2 = fileNormal(p, faces[1]), n3 = fileNormal(p, faces[2]);
    ASSERT_NEAR(degreesBetween(n1, n2), 20, 0.01);
    ASSERT_NEAR(degreesBetween(n2, n3), 20, 0.01);
    ASSERT_NEAR(degreesBetween(n1, n3), 34, 0.2);

    ModelObject fan = objectFromFile(p, faces);
    ModelObject out = prepared(fan);
    EXPECT_EQ(out.vertices.size(), 7u);
    std::vector<Vec3> centre = normalsOf(fan, out, 0);
    ASSERT_EQ(centre.size(), 3u);
    // The middle face's corner holds the sum of all three, each outer corner its own and the
    // middle one's.
    auto unit = [](Vec3 n) { return normalise({n.x, n.z, n.y}); };
    Vec3 u1 = unit(n1), u2 = unit(n2), u3 = unit(n3);
    Vec3 sums[3] = {{u1.x + u2.x, u1.y + u2.y, u1.z + u2.z},
                    {u1.x + u2.x + u3.x, u1.y + u2.y + u3.y, u1.z + u2.z + u3.z},
                    {u2.x + u3.x, u2.y + u3.y, u2.z + u3.z}};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(degreesBetween(centre[i], sums[i]), 0, 1e-3) << i;
    EXPECT_EQ(normalsOf(fan, out, 2).size(), 1u);
    EXPECT_EQ(normalsOf(fan, out, 3).size(), 1u);
}

TEST(MeshPreparation, TextureCoordinatesFollowTheirVerticesOrStayAbsent) {
    std::vector<ModelUv> uvs;
    for (int i = 0; i < 8; ++i)
        uvs.push_back({i / 8.0f, 1 - i / 16.0f});
    ModelObject withUvs = prepared(objectFromFile(cubeVertices(), cubeFaces(), uvs));
    EXPECT_EQ(withUvs.uvs.size(), 24u);
    ModelObject withoutUvs = prepared(objectFromFile(cubeVertices(), cubeFaces()));
    EXPECT_TRUE(withoutUvs.uvs.empty());
    EXPECT_EQ(withoutUvs.vertices.size(), 24u);

    // A list shorter than the vertex list gives (0, 0) to the vertices it does not reach.
    ModelObject shortList = objectFromFile({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                           {{0, 1, 2}, {0, 2, 3}}, {{0.5f, 0.5f}});
    ASSERT_TRUE(prepareMesh(shortList));
    ASSERT_EQ(shortList.uvs.size(), 4u);
    EXPECT_EQ(shortList.uvs[0].u, 0.5f);
    EXPECT_EQ(shortList.uvs[1].u, 0.0f);
}

TEST(MeshPreparation, FaceOrderStaysAndVerticesAreNumberedByFirstUse) {
    // The cube with its faces listed backwards: the first face now decides vertices 0, 1, 2.
    std::vector<ModelFace> faces = cubeFaces();
    std::reverse(faces.begin(), faces.end());
    ModelObject cube = objectFromFile(cubeVertices(), faces);
    ModelObject out = prepared(cube);
    EXPECT_EQ(out.faces[0], (ModelFace{0, 1, 2}));
    EXPECT_TRUE(sameBits(out.vertices[0], cube.vertices[faces[0][0]]));
}

TEST(MeshPreparation, ZeroAreaFaceGetsTheUpNormalAndLeavesItsNeighbours) {
    // A square with a sliver between two of its corners (vertex 4 repeats vertex 2's position)
    // and a face whose three slots name one vertex.
    ModelObject object = objectFromFile({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}},
                                        {{0, 1, 2}, {1, 2, 4}, {0, 2, 3}, {3, 3, 3}});
    // Tilt the square so that no face normal is the up axis.
    for (Vec3& v : object.vertices)
        v = rotated(v, {1, 0, 0}, 0.5);
    Vec3 plane = normalise(
        fileNormal({object.vertices[0], object.vertices[2], object.vertices[1]}, {0, 1, 2}));
    ModelObject out = prepared(object);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameBits(out.normals[out.faces[1][k]], Vec3{0, 1, 0}));
        EXPECT_TRUE(sameBits(out.normals[out.faces[3][k]], Vec3{0, 1, 0}));
        EXPECT_NEAR(degreesBetween(out.normals[out.faces[0][k]], plane), 0, 1e-3);
        EXPECT_NEAR(degreesBetween(out.normals[out.faces[2][k]], plane), 0, 1e-3);
    }
}

TEST(MeshPreparation, FaceWithAMissingVertexIsRefusedUnchanged) {
    ModelObject object = objectFromFile({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    ModelObject copy = object;
    EXPECT_FALSE(prepareMesh(object));
    EXPECT_EQ(object.faces, copy.faces);
    EXPECT_EQ(object.vertices.size(), 3u);
    EXPECT_TRUE(object.normals.empty());
}

namespace {

// A bumpy grid, so that neighbouring faces fall on both sides of 30 degrees, with a few faces
// joining random vertices and some repeating a vertex.
ModelObject randomMesh(std::mt19937& random, bool withUvs) {
    std::uniform_real_distribution<float> bump(-0.4f, 0.4f), unit(0, 1);
    int side = 2 + int(random() % 6);
    std::vector<Vec3> p;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p.push_back({float(x), float(y), bump(random)});
    std::vector<ModelFace> faces;
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            uint32_t a = uint32_t(y * side + x), b = a + 1, c = a + uint32_t(side), d = c + 1;
            if (random() % 2) {
                faces.push_back({a, b, d});
                faces.push_back({a, d, c});
            } else {
                faces.push_back({a, b, c});
                faces.push_back({b, d, c});
            }
        }
    }
    int extra = int(random() % 4);
    for (int i = 0; i < extra; ++i) {
        uint32_t n = uint32_t(p.size());
        faces.push_back({uint32_t(random() % n), uint32_t(random() % n), uint32_t(random() % n)});
    }
    std::shuffle(faces.begin(), faces.end(), random);
    std::vector<ModelUv> uvs;
    if (withUvs)
        for (size_t i = 0; i < p.size(); ++i)
            uvs.push_back({unit(random), unit(random)});
    return objectFromFile(p, faces, uvs);
}

void expectIdentical(const ModelObject& a, const ModelObject& b) {
    ASSERT_EQ(a.faces, b.faces);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.uvs.size(), b.uvs.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_TRUE(sameBits(a.vertices[i], b.vertices[i]));
        EXPECT_TRUE(sameBits(a.normals[i], b.normals[i])) << i;
    }
    for (size_t i = 0; i < a.uvs.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.uvs[i], &b.uvs[i], sizeof a.uvs[i]), 0);
}

} // namespace

TEST(MeshPreparation, VertexListsGiveExactlyThePairwiseResult) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 300; ++trial) {
        ModelObject source = randomMesh(random, trial % 2 == 0);
        ModelObject pairwise = source, lists = source;
        ASSERT_TRUE(prepareMesh(pairwise, FaceSearch::Pairwise));
        ASSERT_TRUE(prepareMesh(lists, FaceSearch::VertexLists));
        expectPrepared(source, lists);
        expectIdentical(pairwise, lists);
    }
}
