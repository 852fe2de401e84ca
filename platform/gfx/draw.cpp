// Draws from client memory. The bytes stream through one buffer object used as a ring. Draws of
// the fixed-function emulation are collected into a batch while their states stay equal: the
// world transform is applied on the processor, fans are unrolled into lists and indexed draws
// into plain ones, so that consecutive draws become one GL draw with the same picture (GL keeps
// the order of primitives, so depth and blending come out as if drawn one by one).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

static constexpr size_t minimumStream = size_t(1) << 20;
static constexpr GLsizei drawPieceVertices = 480; // whole triangles, and whole points

size_t gfxStreamWrite(StreamBuffer& s, const void* data, size_t size, size_t alignment) {
    size_t head = (s.head + alignment - 1) / alignment * alignment;
    glBindBuffer(GL_COPY_WRITE_BUFFER, s.name); // no vertex array state is touched
    if (head + size > s.capacity) {
        // Writing starts over at 0 in the same storage; GL keeps the draws already issued
        // reading what they were given. Orphaning the storage instead would make the software
        // driver allocate and zero a new megabyte every few frames. Only a write larger than
        // the whole stream gets new, bigger storage.
        head = 0;
        if (size > s.capacity) {
            s.capacity = std::max({s.capacity, minimumStream, size * 2});
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(s.capacity), nullptr, GL_STREAM_DRAW);
        }
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(head), GLsizeiptr(size), data);
    s.head = head + size;
    return head;
}

struct FormatLayout {
    int colour; // byte offsets, -1 when the format has none
    int normal;
    int texCoord;
};

static FormatLayout layoutOf(GfxVertexFormat f) {
    switch (f) {
    case GfxVertexFormat::PositionDiffuse:
        return {12, -1, -1};
    case GfxVertexFormat::PositionDiffuseTex:
        return {12, -1, 16};
    case GfxVertexFormat::PositionNormal:
        return {-1, 12, -1};
    default:
        return {-1, 12, 24};
    }
}

static int verticesOf(GfxPrimitive p, int primitives) {
    switch (p) {
    case GfxPrimitive::TriangleList:
        return primitives * 3;
    case GfxPrimitive::TriangleFan:
        return primitives + 2;
    default:
        return primitives;
    }
}

static GLenum glPrimitive(GfxPrimitive p) {
    switch (p) {
    case GfxPrimitive::TriangleList:
        return GL_TRIANGLES;
    case GfxPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_POINTS;
    }
}

static bool usesPrograms(const DrawState& s) {
    return s.vertexProgram && s.pixelProgram;
}

// ---- the fixed-function batch -------------------------------------------------------------

// The states of a fixed-function draw, with those that cannot change its picture set to one value
// so that they do not split batches.
static DrawState fixedState(bool points) {
    DrawState s = gfxDevice.states;
    s.vertexProgram = nullptr;
    s.pixelProgram = nullptr;
    s.world = matIdentity();
    s.points = points;
    const DrawState defaults{};
    if (!points) {
        s.pointSprites = defaults.pointSprites;
        s.pointScale = defaults.pointScale;
        s.pointA = defaults.pointA;
        s.pointB = defaults.pointB;
        s.pointC = defaults.pointC;
        s.pointSize = defaults.pointSize;
    } else {
        s.cull = defaults.cull;
    }
    if (!s.fog) s.fogDensity = defaults.fogDensity;
    if (!s.texture) {
        s.magnification = defaults.magnification;
        s.minification = defaults.minification;
    }
    if (!s.blend) {
        s.source = defaults.source;
        s.destination = defaults.destination;
    }
    return s;
}

void gfxFlush() {
    GfxDevice& d = gfxDevice;
    if (!d.batchOpen) return;
    d.batchOpen = false;
    if (d.batch.empty()) return;
    const DrawState& s = d.batchState;
    FixedProgram* f = gfxFixedProgram(s.texture != nullptr, s.fog, s.points && s.pointSprites);
    if (f) {
        GLenum primitive = s.points ? GL_POINTS : GL_TRIANGLES;
        gfxApplyState(s, primitive);
        gfxUseProgram(f->program);
        gfxUploadFixedUniforms(*f, s);
        size_t offset = gfxStreamWrite(d.vertexStream, d.batch.data(),
                                       d.batch.size() * sizeof(StreamVertex), sizeof(StreamVertex));
        gfxBindVertexArray(d.fixedVertexArray);
        // A draw of which any vertex lies off the screen goes through the driver's clipper,
        // whose bookkeeping walks the whole draw every few hundred vertices: its cost grows
        // with the square of the draw's size. Pieces of whole triangles keep it small and
        // draw the same picture, in the same order.
        const GLint first = GLint(offset / sizeof(StreamVertex));
        const GLsizei count = GLsizei(d.batch.size());
        for (GLsizei done = 0; done < count; done += drawPieceVertices) {
            glDrawArrays(primitive, first + done, std::min(drawPieceVertices, count - done));
            ++d.stats.glDraws;
        }
    }
    d.batch.clear();
}

// Opens a batch for a draw with these states, closing the pending one if its states differ.
static void beginBatch(const DrawState& s) {
    GfxDevice& d = gfxDevice;
    if (d.batchOpen && !(d.batchState == s)) gfxFlush();
    if (!d.batchOpen) {
        d.batchState = s;
        d.batchOpen = true;
    }
}

// Appends vertex `index` of the client array, its position moved into world space.
static void appendVertex(const uint8_t* vertices, int stride, uint32_t index,
                         const FormatLayout& layout, const Mat4& w, bool identity) {
    const uint8_t* v = vertices + size_t(index) * size_t(stride);
    float p[3];
    std::memcpy(p, v, sizeof p);
    StreamVertex out;
    if (identity) {
        out.x = p[0];
        out.y = p[1];
        out.z = p[2];
        out.w = 1.0f;
    } else {
        out.x = p[0] * w.m[0][0] + p[1] * w.m[1][0] + p[2] * w.m[2][0] + w.m[3][0];
        out.y = p[0] * w.m[0][1] + p[1] * w.m[1][1] + p[2] * w.m[2][1] + w.m[3][1];
        out.z = p[0] * w.m[0][2] + p[1] * w.m[1][2] + p[2] * w.m[2][2] + w.m[3][2];
        out.w = p[0] * w.m[0][3] + p[1] * w.m[1][3] + p[2] * w.m[2][3] + w.m[3][3];
    }
    uint32_t colour = 0xFFFFFFFFu; // Direct3D's diffuse colour when the format has none
    if (layout.colour >= 0) std::memcpy(&colour, v + layout.colour, 4);
    out.colour = rgbaBytes(colour);
    out.u = out.v = 0.0f;
    if (layout.texCoord >= 0) {
        std::memcpy(&out.u, v + layout.texCoord, 4);
        std::memcpy(&out.v, v + layout.texCoord + 4, 4);
    }
    gfxDevice.batch.push_back(out);
}

static void batchDraw(GfxPrimitive primitive, int primitives, const uint32_t* indices,
                      const void* vertices, int stride) {
    GfxDevice& d = gfxDevice;
    beginBatch(fixedState(primitive == GfxPrimitive::PointList));
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    FormatLayout layout = layoutOf(d.format);
    const Mat4& w = d.states.world;
    bool identity = w == matIdentity();
    auto index = [&](uint32_t i) { return indices ? indices[i] : i; };
    d.batch.reserve(d.batch.size() + size_t(primitives) * 3);
    if (primitive == GfxPrimitive::TriangleFan) {
        for (int i = 1; i <= primitives; ++i) {
            appendVertex(bytes, stride, index(0), layout, w, identity);
            appendVertex(bytes, stride, index(uint32_t(i)), layout, w, identity);
            appendVertex(bytes, stride, index(uint32_t(i + 1)), layout, w, identity);
        }
    } else {
        int count = verticesOf(primitive, primitives);
        for (int i = 0; i < count; ++i)
            appendVertex(bytes, stride, index(uint32_t(i)), layout, w, identity);
    }
    if (!d.merging) gfxFlush();
}

// ---- draws with the passes' programs ------------------------------------------------------

// Points the raw vertex array at the stream in the client's own layout, vertex 0 at byte `base`
// (the stream's place of the draw's vertices, so that indices count from there).
static void setRawLayout(GfxVertexFormat format, int stride, size_t base) {
    GfxDevice& d = gfxDevice;
    gfxBindVertexArray(d.rawVertexArray);
    if (d.rawFormat == format && d.rawStride == stride && d.rawBase == base) return;
    d.rawFormat = format;
    d.rawStride = stride;
    d.rawBase = base;
    FormatLayout layout = layoutOf(format);
    glBindBuffer(GL_ARRAY_BUFFER, d.vertexStream.name);
    auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalised, int offset) {
        if (offset < 0) {
            glDisableVertexAttribArray(index);
            return;
        }
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalised, stride,
                              reinterpret_cast<const void*>(base + size_t(offset)));
    };
    attribute(0, 3, GL_FLOAT, GL_FALSE, 0);
    attribute(1, 3, GL_FLOAT, GL_FALSE, layout.normal);
    attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, layout.colour);
    attribute(3, 2, GL_FLOAT, GL_FALSE, layout.texCoord);
}

// Writes a program draw's vertices into the stream, their colours in GL's byte order, and points
// the raw vertex array at them.
static void streamRawVertices(const void* vertices, int count, int stride) {
    GfxDevice& d = gfxDevice;
    const size_t size = size_t(count) * size_t(stride);
    const void* bytes = vertices;
    const int colour = layoutOf(d.format).colour;
    if (colour >= 0) {
        d.rawVertices.assign(static_cast<const uint8_t*>(vertices),
                             static_cast<const uint8_t*>(vertices) + size);
        for (size_t at = size_t(colour); at + 4 <= size; at += size_t(stride)) {
            uint32_t c;
            std::memcpy(&c, &d.rawVertices[at], 4);
            c = rgbaBytes(c);
            std::memcpy(&d.rawVertices[at], &c, 4);
        }
        bytes = d.rawVertices.data();
    }
    size_t offset = gfxStreamWrite(d.vertexStream, bytes, size, size_t(stride));
    setRawLayout(d.format, stride, offset);
}

static LinkedProgram* prepareProgramDraw(GLenum primitive) {
    GfxDevice& d = gfxDevice;
    gfxFlush();
    LinkedProgram* l = gfxLinkedProgram(d.states.vertexProgram, d.states.pixelProgram, nullptr);
    if (!l) return nullptr;
    DrawState s = d.states;
    s.points = primitive == GL_POINTS;
    gfxApplyState(s, primitive);
    gfxUseProgram(l->program);
    gfxUploadConstants(*l, d.target);
    return l;
}

// ---- the draw calls -----------------------------------------------------------------------

void gfxDrawUP(GfxPrimitive primitive, int primitiveCount, const void* vertices, int stride) {
    GfxDevice& d = gfxDevice;
    gfxPresentBeforeDrawing();
    ++d.stats.draws;
    if (primitiveCount <= 0 || !vertices || stride <= 0) return;
    if (d.checkVertices) gfxCountNonFinite(vertices, verticesOf(primitive, primitiveCount), stride);
    if (!usesPrograms(d.states)) {
        batchDraw(primitive, primitiveCount, nullptr, vertices, stride);
        return;
    }
    GLenum mode = glPrimitive(primitive);
    if (!prepareProgramDraw(mode)) return;
    int count = verticesOf(primitive, primitiveCount);
    streamRawVertices(vertices, count, stride);
    glDrawArrays(mode, 0, count);
    ++d.stats.glDraws;
}

void gfxDrawIndexedUP(GfxPrimitive primitive, int minVertexIndex, int vertexCount,
                      int primitiveCount, const uint32_t* indices, const void* vertices,
                      int stride) {
    GfxDevice& d = gfxDevice;
    gfxPresentBeforeDrawing();
    ++d.stats.draws;
    if (primitiveCount <= 0 || vertexCount <= 0 || minVertexIndex < 0 || !indices || !vertices ||
        stride <= 0)
        return;
    int count = verticesOf(primitive, primitiveCount);
    uint32_t end = uint32_t(minVertexIndex) + uint32_t(vertexCount);
    for (int i = 0; i < count; ++i)
        if (indices[i] < uint32_t(minVertexIndex) || indices[i] >= end) {
            std::fprintf(stderr, "graphics: index %u outside the vertex range %d..%u: not drawn\n",
                         indices[i], minVertexIndex, end - 1);
            return;
        }
    if (d.checkVertices)
        gfxCountNonFinite(static_cast<const uint8_t*>(vertices) + size_t(minVertexIndex) * stride,
                          vertexCount, stride);
    if (!usesPrograms(d.states)) {
        batchDraw(primitive, primitiveCount, indices, vertices, stride);
        return;
    }
    GLenum mode = glPrimitive(primitive);
    if (!prepareProgramDraw(mode)) return;
    streamRawVertices(vertices, int(end), stride);
    size_t indexOffset =
        gfxStreamWrite(d.indexStream, indices, size_t(count) * sizeof(uint32_t), sizeof(uint32_t));
    glDrawElements(mode, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(indexOffset));
    ++d.stats.glDraws;
}
