// The generated player model, read back by a small reader of its own: the chunk tree as an
// exporter writes it, the ten objects, their extents, winding, texture mapping and tessellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tools/gen-model/player.h"

namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(V3 a) {
    return std::sqrt(dot(a, a));
}

struct Object {
    std::string name;
    std::vector<V3> vertices; // reader axes: (file x, file z, file y)
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<uint16_t, 3>> faces;
    int meshes = 0, vertexLists = 0, faceLists = 0;
    uint32_t smoothingBytes = 0;
    std::string materialGroup;
    uint32_t materialGroupFaces = 0;
};

struct File {
    std::vector<std::string> materials;
    std::vector<Object> objects;
};

uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}
float f32(const uint8_t* p) {
    uint32_t bits = u32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Reads the chunks in [begin, end); every chunk must fit inside its parent.
void readChunks(File& file, const uint8_t* begin, const uint8_t* end) {
    for (const uint8_t* p = begin; p < end;) {
        ASSERT_GE(end - p, 6);
        uint16_t id = u16(p);
        uint32_t len = u32(p + 2);
        ASSERT_GE(len, 6u);
        ASSERT_LE(len, uint32_t(end - p)) << "chunk " << std::hex << id << " overruns its parent";
        const uint8_t* data = p + 6;
        const uint8_t* next = p + len;
        Object* current = file.objects.empty() ? nullptr : &file.objects.back();
        switch (id) {
        case 0x4D4D:
        case 0x3D3D:
        case 0xAFFF:
            readChunks(file, data, next);
            break;
        case 0xA000:
            file.materials.emplace_back(reinterpret_cast<const char*>(data));
            break;
        case 0x4000: {
            size_t n = strnlen(reinterpret_cast<const char*>(data), size_t(next - data));
            ASSERT_LT(n, size_t(next - data));
            file.objects.push_back({std::string(reinterpret_cast<const char*>(data), n)});
            readChunks(file, data + n + 1, next);
            break;
        }
        case 0x4100:
            ASSERT_TRUE(current);
            current->meshes++;
            readChunks(file, data, next);
            break;
        case 0x4110: {
            ASSERT_TRUE(current);
            uint16_t count = u16(data);
            ASSERT_EQ(len, 8u + 12u * count);
            for (int i = 0; i < count; ++i) {
                const uint8_t* v = data + 2 + 12 * i;
                current->vertices.push_back({f32(v), f32(v + 8), f32(v + 4)});
            }
            current->vertexLists++;
            break;
        }
        case 0x4140: {
            ASSERT_TRUE(current);
            uint16_t count = u16(data);
            ASSERT_EQ(len, 8u + 8u * count);
            for (int i = 0; i < count; ++i)
                current->uvs.push_back({f32(data + 2 + 8 * i), f32(data + 6 + 8 * i)});
            break;
        }
        case 0x4120: {
            ASSERT_TRUE(current);
            uint16_t count = u16(data);
            const uint8_t* sub = data + 2 + 8 * count;
            ASSERT_LE(sub, next);
            for (int i = 0; i < count; ++i) {
                const uint8_t* f = data + 2 + 8 * i;
                current->faces.push_back({u16(f), u16(f + 2), u16(f + 4)});
            }
            current->faceLists++;
            // Material and smoothing groups follow the entries, as exporters write them.
            for (const uint8_t* q = sub; q < next;) {
                ASSERT_GE(next - q, 6);
                uint32_t subLen = u32(q + 2);
                ASSERT_GE(subLen, 6u);
                ASSERT_LE(subLen, uint32_t(next - q));
                if (u16(q) == 0x4150) current->smoothingBytes = subLen - 6;
                if (u16(q) == 0x4130) {
                    const char* name = reinterpret_cast<const char*>(q + 6);
                    current->materialGroup = name;
                    current->materialGroupFaces = u16(q + 6 + std::strlen(name) + 1);
                }
                q += subLen;
            }
            break;
        }
        default:
            break;
        }
        p = next;
    }
}

File readFile(const std::vector<uint8_t>& bytes) {
    File file;
    readChunks(file, bytes.data(), bytes.data() + bytes.size());
    return file;
}

const std::vector<uint8_t>& modelBytes() {
    static const std::vector<uint8_t> bytes = playerFile();
    return bytes;
}

const File& model() {
    static const File file = readFile(modelBytes());
    return file;
}

const Object* find(const std::string& name) {
    for (const Object& o : model().objects)
        if (o.name == name) return &o;
    return nullptr;
}

// The face normal as the intro's mesh preparation forms it: (Vc - Vb) x (Vb - Va).
V3 faceNormal(const Object& o, const std::array<uint16_t, 3>& f) {
    V3 a = o.vertices[f[0]], b = o.vertices[f[1]], c = o.vertices[f[2]];
    return cross(c - b, b - a);
}

struct Box {
    V3 low, high;
};

Box extents(const Object& o) {
    Box b{o.vertices.front(), o.vertices.front()};
    for (const V3& v : o.vertices) {
        b.low = {std::min(b.low.x, v.x), std::min(b.low.y, v.y), std::min(b.low.z, v.z)};
        b.high = {std::max(b.high.x, v.x), std::max(b.high.y, v.y), std::max(b.high.z, v.z)};
    }
    return b;
}

const char* const names[10] = {"0wheel",   "0next", "0playpause", "0menu", "0previous",
                               "0display", nullptr, "0power",     "0hre",  "0lock"};
const char* const textured[5] = {"0display", "0previous", "0menu", "0playpause", "0next"};

TEST(PlayerModel, ChunkTreeHoldsMaterialsAndTenMeshObjectsAsAnExporterWritesThem) {
    const std::vector<uint8_t>& bytes = modelBytes();
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(u16(bytes.data()), 0x4D4D);
    EXPECT_EQ(u32(bytes.data() + 2), bytes.size()) << "one main chunk spans the file";
    const File& file = model();
    EXPECT_GE(file.materials.size(), 2u);
    ASSERT_EQ(file.objects.size(), 10u);
    for (const Object& o : file.objects) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.meshes, 1);
        EXPECT_EQ(o.vertexLists, 1);
        EXPECT_EQ(o.faceLists, 1);
        EXPECT_EQ(o.smoothingBytes, 4 * o.faces.size());
        EXPECT_EQ(o.materialGroupFaces, o.faces.size());
        EXPECT_NE(std::find(file.materials.begin(), file.materials.end(), o.materialGroup),
                  file.materials.end());
    }
    EXPECT_EQ(playerFile(), bytes) << "the generator is deterministic";
}

TEST(PlayerModel, ObjectsCarryTheirNamesInOrder) {
    ASSERT_EQ(model().objects.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        if (!names[i]) continue; // the case's name is free
        EXPECT_EQ(model().objects[i].name, names[i]) << "object " << i;
    }
}

TEST(PlayerModel, ExtentsLieNearTheTable) {
    struct Row {
        double x0, x1, y0, y1, z0, z1;
    };
    const Row table[10] = {{-0.721, 0.727, -1.663, 0.000, 0.000, 0.284},
                           {-0.957, -0.541, -0.118, 0.298, 0.222, 0.284},
                           {-0.457, -0.042, -0.118, 0.298, 0.222, 0.284},
                           {0.043, 0.459, -0.118, 0.298, 0.222, 0.284},
                           {0.543, 0.958, -0.118, 0.298, 0.222, 0.284},
                           {-0.773, 0.773, 0.405, 1.682, 0.221, 0.283},
                           {-1.165, 1.165, -1.895, 1.895, -0.290, 0.290},
                           {-0.425, 0.063, 0.000, 1.893, -0.075, 0.080},
                           {-0.365, 0.315, -1.931, 0.000, -0.059, 0.071},
                           {0.000, 0.837, 0.000, 1.909, -0.052, 0.058}};
    ASSERT_EQ(model().objects.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const Object& o = model().objects[i];
        SCOPED_TRACE(o.name);
        Box b = extents(o);
        const Row& t = table[i];
        // Each bound within 15 % of the table's size of the object along that axis.
        EXPECT_NEAR(b.low.x, t.x0, 0.15 * (t.x1 - t.x0));
        EXPECT_NEAR(b.high.x, t.x1, 0.15 * (t.x1 - t.x0));
        EXPECT_NEAR(b.low.y, t.y0, 0.15 * (t.y1 - t.y0));
        EXPECT_NEAR(b.high.y, t.y1, 0.15 * (t.y1 - t.y0));
        EXPECT_NEAR(b.low.z, t.z0, 0.15 * (t.z1 - t.z0));
        EXPECT_NEAR(b.high.z, t.z1, 0.15 * (t.z1 - t.z0));
    }
}

TEST(PlayerModel, FacesAreProperAndWithinSixteenBitLimits) {
    for (const Object& o : model().objects) {
        SCOPED_TRACE(o.name);
        ASSERT_FALSE(o.vertices.empty());
        ASSERT_FALSE(o.faces.empty());
        EXPECT_LT(3 * o.faces.size(), 65536u) << "corner indices of mesh preparation";
        for (const auto& f : o.faces) {
            for (uint16_t i : f)
                ASSERT_LT(i, o.vertices.size());
            // Mesh preparation cannot give a face without area a normal.
            EXPECT_GT(length(faceNormal(o, f)), 1e-8);
        }
    }
}

// Every object is a closed surface whose faces wind consistently (each edge is walked once in
// each direction, positions welded), and the winding encloses a positive volume, so the normals
// mesh preparation forms point outwards.
TEST(PlayerModel, ObjectsAreClosedAndWoundOutwards) {
    for (const Object& o : model().objects) {
        SCOPED_TRACE(o.name);
        std::map<std::array<float, 3>, int> weld;
        std::vector<int> id;
        for (const V3& v : o.vertices)
            id.push_back(weld.emplace(std::array<float, 3>{float(v.x), float(v.y), float(v.z)},
                                      int(weld.size()))
                             .first->second);
        std::map<std::pair<int, int>, int> edges;
        for (const auto& f : o.faces)
            for (int k = 0; k < 3; ++k)
                edges[{id[f[k]], id[f[(k + 1) % 3]]}]++;
        int unmatched = 0, repeated = 0;
        for (const auto& [edge, count] : edges) {
            if (count > 1) repeated++;
            auto reverse = edges.find({edge.second, edge.first});
            if (reverse == edges.end() || reverse->second != count) unmatched++;
        }
        EXPECT_EQ(repeated, 0) << "edges walked twice the same way: faces wound inconsistently";
        EXPECT_EQ(unmatched, 0) << "edges without a partner: the surface has holes";
        double volume = 0;
        for (const auto& f : o.faces)
            volume += dot(o.vertices[f[0]], faceNormal(o, f)) / 6;
        EXPECT_GT(volume, 0) << "faces wound inwards";
    }
}

// Mesh preparation smooths faces up to 30 degrees apart. Neighbouring faces are either well
// inside that (a tessellated curve) or well outside (an edge meant to stay sharp), so the
// shading does not hinge on rounding; and round silhouettes are curves, not facets.
TEST(PlayerModel, NeighbouringFacesAreClearlySmoothOrClearlySharp) {
    const double degrees = std::numbers::pi / 180;
    for (size_t index = 0; index < model().objects.size(); ++index) {
        const Object& o = model().objects[index];
        SCOPED_TRACE(o.name);
        bool roundSides = index <= 6; // wheel, buttons, display, case; not the detail parts
        std::map<std::pair<uint16_t, uint16_t>, size_t> edgeFace;
        for (size_t i = 0; i < o.faces.size(); ++i)
            for (int k = 0; k < 3; ++k)
                edgeFace[{o.faces[i][k], o.faces[i][(k + 1) % 3]}] = i;
        int ambiguous = 0, facetedSides = 0;
        for (const auto& [edge, i] : edgeFace) {
            auto other = edgeFace.find({edge.second, edge.first});
            if (other == edgeFace.end()) continue;
            V3 n = faceNormal(o, o.faces[i]), m = faceNormal(o, o.faces[other->second]);
            double angle = std::acos(std::clamp(dot(n, m) / (length(n) * length(m)), -1.0, 1.0));
            if (angle > 20 * degrees && angle < 40 * degrees) ambiguous++;
            // Two faces of a side wall (normals in the x-y plane) meet on a round part only.
            bool sides = std::abs(n.z) < 1e-6 * length(n) && std::abs(m.z) < 1e-6 * length(m);
            if (roundSides && sides && angle > 20 * degrees) facetedSides++;
        }
        EXPECT_EQ(ambiguous, 0);
        EXPECT_EQ(facetedSides, 0);
    }
}

// The display and the buttons carry texture coordinates over the unit square; on their front,
// as the camera sees it after the model's half turn about y (view x = -model x), u grows to the
// right and v upwards.
TEST(PlayerModel, DisplayAndButtonsMapTheUnitSquareUprightAsTheCameraSeesThem) {
    for (const char* name : textured) {
        SCOPED_TRACE(name);
        const Object* o = find(name);
        ASSERT_TRUE(o);
        ASSERT_EQ(o->uvs.size(), o->vertices.size());
        float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (const auto& t : o->uvs) {
            u0 = std::min(u0, t[0]), u1 = std::max(u1, t[0]);
            v0 = std::min(v0, t[1]), v1 = std::max(v1, t[1]);
        }
        EXPECT_NEAR(u0, 0, 1e-6);
        EXPECT_NEAR(u1, 1, 1e-6);
        EXPECT_NEAR(v0, 0, 1e-6);
        EXPECT_NEAR(v1, 1, 1e-6);
        int front = 0;
        for (const auto& f : o->faces) {
            V3 n = faceNormal(*o, f);
            if (n.z < 0.9 * length(n)) continue;
            front++;
            // Gradients of u and v over the triangle in view coordinates (-x, y).
            V3 p[3];
            float uv[3][2];
            for (int k = 0; k < 3; ++k) {
                V3 v = o->vertices[f[k]];
                p[k] = {-v.x, v.y, 0};
                uv[k][0] = o->uvs[f[k]][0], uv[k][1] = o->uvs[f[k]][1];
            }
            V3 e1 = p[1] - p[0], e2 = p[2] - p[0];
            double det = e1.x * e2.y - e1.y * e2.x;
            ASSERT_NE(det, 0);
            for (int c = 0; c < 2; ++c) {
                double d1 = uv[1][c] - uv[0][c], d2 = uv[2][c] - uv[0][c];
                double gx = (d1 * e2.y - d2 * e1.y) / det, gy = (d2 * e1.x - d1 * e2.x) / det;
                if (c == 0) {
                    EXPECT_GT(gx, 0) << "u grows to the right";
                    EXPECT_NEAR(gy, 0, 1e-3);
                } else {
                    EXPECT_GT(gy, 0) << "v grows upwards";
                    EXPECT_NEAR(gx, 0, 1e-3);
                }
            }
        }
        EXPECT_GT(front, 0);
    }
}

// From the camera, left to right: previous, menu, play/pause, next, between screen and wheel.
TEST(PlayerModel, ButtonsStandInARowBetweenScreenAndWheel) {
    const char* order[4] = {"0previous", "0menu", "0playpause", "0next"};
    const Object* display = find("0display");
    const Object* wheel = find("0wheel");
    ASSERT_TRUE(display && wheel);
    double lastRight = -1e9;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const Object* b = find(name);
        ASSERT_TRUE(b);
        Box box = extents(*b);
        double left = -box.high.x, right = -box.low.x; // view x = -model x
        EXPECT_GT(left, lastRight);
        lastRight = right;
        EXPECT_LT(box.high.y, extents(*display).low.y);
        // The wheel's face (its top, not its hidden stem) lies below the row.
        double wheelFaceTop = -1e9;
        for (const V3& v : wheel->vertices)
            if (v.z > 0.2) wheelFaceTop = std::max(wheelFaceTop, v.y);
        EXPECT_GT(box.low.y, wheelFaceTop);
    }
}

// ---- the detail parts inside the case ---------------------------------------------------------

using Triangle = std::array<V3, 3>;

Triangle corners(const Object& o, const std::array<uint16_t, 3>& f) {
    return {o.vertices[f[0]], o.vertices[f[1]], o.vertices[f[2]]};
}

double pointTriangleDistance(V3 p, const Triangle& t) {
    // The closest point by the Voronoi regions of the triangle's corners, edges and face.
    V3 a = t[0], b = t[1], c = t[2];
    V3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return length(p - a);
    V3 bp = p - b;
    double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return length(p - b);
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return length(p - (a + ab * (d1 / (d1 - d3))));
    V3 cp = p - c;
    double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return length(p - c);
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return length(p - (a + ac * (d2 / (d2 - d6))));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    double sum = va + vb + vc;
    return length(p - (a + ab * (vb / sum) + ac * (vc / sum)));
}

double segmentDistance(V3 p1, V3 q1, V3 p2, V3 q2) {
    V3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r), c = dot(d1, r), b = dot(d1, d2);
    double denom = a * e - b * b;
    double s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0;
    double t = (b * s + f) / e;
    if (t < 0) {
        t = 0, s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1) {
        t = 1, s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    return length((p1 + d1 * s) - (p2 + d2 * t));
}

bool segmentCrossesTriangle(V3 p, V3 q, const Triangle& t) {
    V3 n = cross(t[1] - t[0], t[2] - t[0]);
    double dp = dot(p - t[0], n), dq = dot(q - t[0], n);
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq) return false;
    V3 x = p + (q - p) * (dp / (dp - dq));
    for (int k = 0; k < 3; ++k)
        if (dot(cross(t[(k + 1) % 3] - t[k], x - t[k]), n) < 0) return false;
    return true;
}

double segmentTriangleDistance(V3 p, V3 q, const Triangle& t) {
    if (segmentCrossesTriangle(p, q, t)) return 0;
    double d = std::min(pointTriangleDistance(p, t), pointTriangleDistance(q, t));
    for (int k = 0; k < 3; ++k)
        d = std::min(d, segmentDistance(p, q, t[k], t[(k + 1) % 3]));
    return d;
}

// Two triangles that do not meet are closest at an edge of one and the other triangle.
double triangleDistance(const Triangle& s, const Triangle& t) {
    double d = 1e300;
    for (int k = 0; k < 3; ++k) {
        d = std::min(d, segmentTriangleDistance(s[k], s[(k + 1) % 3], t));
        d = std::min(d, segmentTriangleDistance(t[k], t[(k + 1) % 3], s));
    }
    return d;
}

// The case as a solid: a point is inside when a ray from it crosses the closed surface an odd
// number of times (the ray's direction is chosen to miss the surface's edges and corners).
struct Solid {
    std::vector<Triangle> surface;
    std::vector<Box> bounds;

    explicit Solid(const Object& o) {
        for (const auto& f : o.faces) {
            surface.push_back(corners(o, f));
            bounds.push_back(boxOf(surface.back()));
        }
    }

    static Box boxOf(const Triangle& t) {
        Box b{t[0], t[0]};
        for (const V3& v : t) {
            b.low = {std::min(b.low.x, v.x), std::min(b.low.y, v.y), std::min(b.low.z, v.z)};
            b.high = {std::max(b.high.x, v.x), std::max(b.high.y, v.y), std::max(b.high.z, v.z)};
        }
        return b;
    }

    bool contains(V3 p) const {
        const V3 ray{0.2719, 0.5923, 0.7583};
        int crossings = 0;
        for (const Triangle& t : surface) {
            V3 e1 = t[1] - t[0], e2 = t[2] - t[0], h = cross(ray, e2);
            double det = dot(e1, h);
            if (det == 0) continue;
            V3 s = p - t[0];
            double u = dot(s, h) / det;
            V3 q = cross(s, e1);
            double v = dot(ray, q) / det;
            if (u < 0 || v < 0 || u + v > 1) continue;
            if (dot(e2, q) / det > 0) crossings++;
        }
        return crossings % 2 == 1;
    }

    // Inside and farther than `margin` from the surface: no sample of it can pass the depth test
    // against the surface in front of it, seen from anywhere outside.
    bool holdsWithin(const Triangle& t, double margin) const {
        for (const V3& v : t)
            if (!contains(v)) return false;
        Box b = boxOf(t);
        for (size_t i = 0; i < surface.size(); ++i) {
            const Box& s = bounds[i];
            if (s.low.x > b.high.x + margin || s.high.x < b.low.x - margin ||
                s.low.y > b.high.y + margin || s.high.y < b.low.y - margin ||
                s.low.z > b.high.z + margin || s.high.z < b.low.z - margin)
                continue;
            if (triangleDistance(t, surface[i]) <= margin) return false;
        }
        return true;
    }
};

// Behind the surface by at least this along every line of sight: thousands of the depth buffer's
// steps at the model's distance (about 5e-7 there), and a quarter of a pixel.
constexpr double hiddenMargin = 0.002;

TEST(PlayerModel, SolidTestTellsInsideFromOutsideAndFromTheSurface) {
    const Object& body = model().objects[6];
    Solid solid(body);
    EXPECT_TRUE(solid.contains({0, 0, 0}));
    EXPECT_TRUE(solid.contains({1.1, 1.5, 0}));
    EXPECT_FALSE(solid.contains({0, 1.9, 0}));
    EXPECT_FALSE(solid.contains({0, 0.09, 0.25})) << "in the button slot's pocket";
    EXPECT_FALSE(solid.contains({1.16, 1.89, 0})) << "beyond the rounded corner";
    EXPECT_TRUE(solid.holdsWithin({V3{0, 0, 0}, V3{0.1, 0, 0}, V3{0, 0.1, 0}}, hiddenMargin));
    EXPECT_FALSE(solid.holdsWithin({V3{0, 1.8, 0}, V3{0.1, 1.8, 0}, V3{0, 1.9, 0}}, hiddenMargin))
        << "crossing the top";
    EXPECT_FALSE(
        solid.holdsWithin({V3{0, 1.894, 0}, V3{0.1, 1.894, 0}, V3{0, 1.8, 0}}, hiddenMargin))
        << "inside but touching the top within the margin";
}

// The connectors and the switch are seen only where they poke out of the case. Their faces that
// lie wholly inside it are there only to close each part; a surface opening of n edges is closed
// by n - 2 triangles at the fewest, and a part may spend two more on one hidden vertex that
// carries its reach (the cable's end) in its extents.
TEST(PlayerModel, DetailPartsKeepInsideTheCaseNoMoreThanClosesThem) {
    Solid solid(model().objects[6]);
    for (const char* name : {"0power", "0hre", "0lock"}) {
        SCOPED_TRACE(name);
        const Object* o = find(name);
        ASSERT_TRUE(o);
        std::map<std::array<float, 3>, int> weld;
        auto id = [&](uint16_t v) {
            const V3& p = o->vertices[v];
            return weld
                .emplace(std::array<float, 3>{float(p.x), float(p.y), float(p.z)}, int(weld.size()))
                .first->second;
        };
        int hidden = 0, seen = 0;
        std::map<std::pair<int, int>, int> seenEdges;
        for (const auto& f : o->faces) {
            if (solid.holdsWithin(corners(*o, f), hiddenMargin)) {
                hidden++;
                continue;
            }
            seen++;
            for (int k = 0; k < 3; ++k)
                seenEdges[{id(f[k]), id(f[(k + 1) % 3])}]++;
        }
        EXPECT_GT(seen, 0) << "part of it pokes out of the case";
        // The openings of the seen surface: its unpartnered edges, a loop per connected run.
        std::vector<int> parent(weld.size());
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&](int v) {
            while (parent[v] != v)
                v = parent[v] = parent[parent[v]];
            return v;
        };
        int openEdges = 0;
        std::set<int> onOpening;
        for (const auto& entry : seenEdges) {
            auto [a, b] = entry.first;
            if (seenEdges.count({b, a})) continue;
            openEdges++;
            parent[root(a)] = root(b);
            onOpening.insert({a, b});
        }
        int openings = 0;
        for (int v : onOpening)
            if (root(v) == v) openings++;
        int fewest = openEdges - 2 * openings;
        EXPECT_LE(hidden, fewest + 2)
            << seen << " faces seen, " << openings << " openings of " << openEdges << " edges";
    }
}

} // namespace
