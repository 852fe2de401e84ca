// The 3DS reader: a tree of chunks, each a u16 identifier and a u32 length (the 6 header bytes
// included), little-endian. Only the chunks below are acted on; every other one is stepped over
// by its length, its sub-chunks unvisited.
#include <cstring>

#include "model/model.h"

namespace {

enum : uint16_t {
    mainChunk = 0x4D4D,
    editorChunk = 0x3D3D,
    namedObjectChunk = 0x4000,
    triangleMeshChunk = 0x4100,
    vertexListChunk = 0x4110,
    faceListChunk = 0x4120,
    uvListChunk = 0x4140,
};

constexpr size_t headerSize = 6;

struct Reader {
    const uint8_t* bytes;
    Model* model;
    int current = -1; // index of the object created last; -1 before the first

    uint16_t u16(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
    uint32_t u32(size_t at) const {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    float f32(size_t at) const {
        const uint32_t word = u32(at);
        float f;
        std::memcpy(&f, &word, sizeof f);
        return f;
    }

    void fault(ModelFault kind, size_t at) {
        if (model->fault != ModelFault::None) return;
        model->fault = kind;
        model->faultOffset = at;
    }
};

size_t readChunk(Reader& reader, size_t at, size_t end, int depth);

// Reads sub-chunks from `at` while they lie before `end`. A chunk that does not fit ends the
// container (readChunk then returns `end`).
void readContainer(Reader& reader, size_t at, size_t end, int depth) {
    while (at < end)
        at = readChunk(reader, at, end, depth);
}

// Fills one list of the current object: a u16 count, then count entries of entrySize bytes,
// each turned into an element by `entry`. The list is ignored when no object has been named yet
// or when the chunk is too short for the count. The sub-chunks that may follow the entries (the
// material and smoothing groups of a face list) are not read.
template <typename T, typename Entry>
void readList(Reader& reader, size_t chunk, size_t data, size_t end, size_t entrySize,
              std::vector<T> ModelObject::*list, Entry entry) {
    if (reader.current < 0) {
        reader.fault(ModelFault::ListWithoutObject, chunk);
        return;
    }
    if (end - data < 2 || (end - data - 2) / entrySize < reader.u16(data)) {
        reader.fault(ModelFault::CountPastChunk, chunk);
        return;
    }
    std::vector<T> entries(reader.u16(data));
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = entry(data + 2 + entrySize * i);
    reader.model->objects[size_t(reader.current)].*list = std::move(entries);
}

// The object's name is the zero-terminated text at the start of the data; its sub-chunks follow.
void readNamedObject(Reader& reader, size_t chunk, size_t data, size_t end, int depth) {
    const void* zero = std::memchr(reader.bytes + data, 0, end - data);
    if (!zero) {
        reader.fault(ModelFault::UnterminatedName, chunk);
        return;
    }
    size_t nameEnd = size_t(static_cast<const uint8_t*>(zero) - reader.bytes);
    ModelObject& object = reader.model->objects.emplace_back();
    object.name.assign(reinterpret_cast<const char*>(reader.bytes + data), nameEnd - data);
    reader.current = int(reader.model->objects.size() - 1);
    readContainer(reader, nameEnd + 1, end, depth + 1);
}

// Reads the chunk at `at` inside a parent that ends at `parentEnd`; returns where the next chunk
// begins, or parentEnd when this one does not fit.
size_t readChunk(Reader& reader, size_t at, size_t parentEnd, int depth) {
    if (parentEnd - at < headerSize) {
        reader.fault(ModelFault::ChunkPastParent, at);
        return parentEnd;
    }
    uint16_t id = reader.u16(at);
    uint32_t length = reader.u32(at + 2);
    if (length < headerSize) {
        reader.fault(ModelFault::ChunkTooShort, at);
        return parentEnd;
    }
    if (length > parentEnd - at) {
        reader.fault(ModelFault::ChunkPastParent, at);
        return parentEnd;
    }
    size_t data = at + headerSize, end = at + length;
    bool container =
        id == mainChunk || id == editorChunk || id == namedObjectChunk || id == triangleMeshChunk;
    if (container && depth >= modelMaxNesting) {
        reader.fault(ModelFault::NestingTooDeep, at);
        return end;
    }
    switch (id) {
    case mainChunk:
    case editorChunk:
    case triangleMeshChunk:
        readContainer(reader, data, end, depth + 1);
        break;
    case namedObjectChunk:
        readNamedObject(reader, at, data, end, depth);
        break;
    case vertexListChunk: // x, y, z stored as x, z, y
        readList(reader, at, data, end, 12, &ModelObject::vertices, [&](size_t e) {
            return Vec3{reader.f32(e), reader.f32(e + 8), reader.f32(e + 4)};
        });
        break;
    case faceListChunk: // a, b, c and a flags word, which is dropped
        readList(reader, at, data, end, 8, &ModelObject::faces, [&](size_t e) {
            return ModelFace{reader.u16(e), reader.u16(e + 2), reader.u16(e + 4)};
        });
        break;
    case uvListChunk: // u, v unchanged
        readList(reader, at, data, end, 8, &ModelObject::uvs, [&](size_t e) {
            return ModelUv{reader.f32(e), reader.f32(e + 4)};
        });
        break;
    default:
        break;
    }
    return end;
}

} // namespace

const char* modelFaultText(ModelFault fault) {
    switch (fault) {
    case ModelFault::None:
        return "no fault";
    case ModelFault::ChunkTooShort:
        return "chunk length below its header";
    case ModelFault::ChunkPastParent:
        return "chunk runs past the end of its parent";
    case ModelFault::CountPastChunk:
        return "list count runs past the end of its chunk";
    case ModelFault::ListWithoutObject:
        return "list before any named object";
    case ModelFault::NestingTooDeep:
        return "chunks nested too deep";
    case ModelFault::UnterminatedName:
        return "object name without terminating zero";
    }
    return "unknown fault";
}

Model* readModel(const uint8_t* bytes, size_t length) {
    Model* model = new Model;
    Reader reader{bytes, model};
    readContainer(reader, 0, length, 0);
    return model;
}
