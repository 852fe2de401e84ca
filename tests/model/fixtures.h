// Small 3DS files and meshes built in the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/model.h"

using Bytes = std::vector<uint8_t>;

inline void putU16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void putU32(Bytes& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}
inline void putF32(Bytes& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(out, v);
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk with its header; `length` overrides the true length (for broken files).
inline Bytes chunk(uint16_t id, const Bytes& data, int64_t length = -1) {
    Bytes out;
    putU16(out, id);
    putU32(out, length < 0 ? uint32_t(6 + data.size()) : uint32_t(length));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes mainChunk(std::initializer_list<Bytes> children) {
    return chunk(0x4D4D, join(children));
}
inline Bytes editorChunk(std::initializer_list<Bytes> children) {
    return chunk(0x3D3D, join(children));
}
inline Bytes meshChunk(std::initializer_list<Bytes> children) {
    return chunk(0x4100, join(children));
}

inline Bytes namedObject(const std::string& name, std::initializer_list<Bytes> children) {
    Bytes data(name.begin(), name.end());
    data.push_back(0);
    Bytes rest = join(children);
    data.insert(data.end(), rest.begin(), rest.end());
    return chunk(0x4000, data);
}

// A list chunk: a u16 count (`count` overrides the true one), then the entries.
template <typename T, typename Put>
Bytes listChunk(uint16_t id, const std::vector<T>& entries, int count, Put put,
                const Bytes& subChunks = {}) {
    Bytes data;
    putU16(data, count < 0 ? uint32_t(entries.size()) : uint32_t(count));
    for (const T& e : entries)
        put(data, e);
    data.insert(data.end(), subChunks.begin(), subChunks.end());
    return chunk(id, data);
}

// Positions as the file stores them: (x, y, z), z up.
inline Bytes vertexList(const std::vector<Vec3>& fileVertices, int count = -1) {
    return listChunk(0x4110, fileVertices, count, [](Bytes& out, Vec3 v) {
        putF32(out, v.x);
        putF32(out, v.y);
        putF32(out, v.z);
    });
}

struct FileFace {
    uint16_t a, b, c, flags;
};

// The entries, then sub-chunks such as material (0x4130) and smoothing (0x4150) groups.
inline Bytes faceList(const std::vector<FileFace>& faces, const Bytes& subChunks = {},
                      int count = -1) {
    return listChunk(
        0x4120, faces, count,
        [](Bytes& out, FileFace f) {
            for (uint16_t v : {f.a, f.b, f.c, f.flags})
                putU16(out, v);
        },
        subChunks);
}

inline Bytes uvList(const std::vector<ModelUv>& uvs, int count = -1) {
    return listChunk(0x4140, uvs, count, [](Bytes& out, ModelUv uv) {
        putF32(out, uv.u);
        putF32(out, uv.v);
    });
}

// A mesh object in the reader's axis order from positions given in the file's (z up).
inline ModelObject objectFromFile(const std::vector<Vec3>& fileVertices,
                                  const std::vector<ModelFace>& faces,
                                  const std::vector<ModelUv>& uvs = {}) {
    ModelObject object;
    for (const Vec3& v : fileVertices)
        object.vertices.push_back({v.x, v.z, v.y});
    object.faces = faces;
    object.uvs = uvs;
    return object;
}

// The unit cube's corners and its twelve triangles, counter-clockwise seen from outside, in the
// file's axes.
inline std::vector<Vec3> cubeVertices() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
inline std::vector<ModelFace> cubeFaces() {
    return {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
            {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
}
