// Meshes: PositionNormalTex vertices and 16-bit indices in buffer objects of their own, one
// subset holding every face.
#include <cstdio>

#include "platform/gfx/conventions.h"
#include "platform/gfx/device.h"

// A vertex is 12 bytes of position, 12 of normal and 8 of texture coordinates: 12 + 12 + 8 = 32.
// gfxUnlockMeshVertices has the same number written out, so change both together.
static constexpr int meshStride = 32;

// The device's list owns the mesh; the caller gets a plain pointer, or null for a negative count.
// Zeroed copies stay in memory beside buffer objects of the same size: locks hand out the copies,
// unlocks upload them whole.
GfxMesh* gfxCreateMesh(int faceCount, int vertexCount) {
    if (faceCount < 0 || vertexCount < 0) return nullptr;
    GfxDevice& d = gfxDevice;
    auto m = std::make_unique<GfxMesh>();
    m->faceCount = faceCount;
    m->vertexCount = vertexCount;
    m->vertices.assign(size_t(vertexCount) * meshStride, 0);
    m->indices.assign(size_t(faceCount) * 3, 0);
    // Fresh indices are all 0, which is in range once there is one vertex. With 2 faces and no
    // vertices the mesh starts as not drawable.
    m->indicesValid = vertexCount > 0 || faceCount == 0;
    glGenVertexArrays(1, &m->vertexArray);
    glGenBuffers(1, &m->vertexBuffer);
    glGenBuffers(1, &m->indexBuffer);
    // Bound before the index buffer, because GL keeps the element buffer binding in the vertex
    // array.
    gfxBindVertexArray(m->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size()), m->vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * 2), m->indices.data(),
                 GL_STATIC_DRAW);
    auto attribute = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, meshStride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, 0);
    attribute(1, 3, 12);
    attribute(3, 2, 24);
    d.meshes.push_back(std::move(m));
    return d.meshes.back().get();
}

void* gfxLockMeshVertices(GfxMesh* mesh) {
    return mesh->vertices.data();
}
uint16_t* gfxLockMeshIndices(GfxMesh* mesh) {
    return mesh->indices.data();
}

void gfxUnlockMeshVertices(GfxMesh* mesh) {
    gfxFlush();
    if (gfxDevice.checkVertices)
        gfxCountNonFinite(mesh->vertices.data(), int(mesh->vertices.size() / 32), 32);
    glBindBuffer(GL_COPY_WRITE_BUFFER, mesh->vertexBuffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(mesh->vertices.size()),
                    mesh->vertices.data());
}

// An index past the vertices would make the GPU read outside the mesh: such a mesh draws nothing.
void gfxUnlockMeshIndices(GfxMesh* mesh) {
    gfxFlush();
    // Judged afresh on each unlock, so corrected indices make the mesh drawable again. With 24
    // vertices, index 23 passes and 24 does not.
    mesh->indicesValid = true;
    for (uint16_t i : mesh->indices)
        if (i >= mesh->vertexCount) mesh->indicesValid = false;
    if (!mesh->indicesValid)
        std::fprintf(stderr, "graphics: a mesh index is past its %d vertices: not drawn\n",
                     mesh->vertexCount);
    // The copy target is no part of vertex array state; GL_ELEMENT_ARRAY_BUFFER here would replace
    // the index buffer of whichever vertex array is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, mesh->indexBuffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(mesh->indices.size() * 2),
                    mesh->indices.data());
}

void gfxDrawMeshSubset(GfxMesh* mesh, int subset) {
    GfxDevice& d = gfxDevice;
    gfxPresentBeforeDrawing();
    ++d.stats.draws;
    if (subset != 0 || mesh->faceCount == 0 || !mesh->indicesValid) return;
    gfxFlush();
    // A copy, so that turning points off leaves the recorded states alone.
    DrawState s = d.states;
    s.points = false;
    if (s.vertexProgram && s.pixelProgram) {
        LinkedProgram* l = gfxLinkedProgram(s.vertexProgram, s.pixelProgram, nullptr);
        if (!l) return;
        gfxApplyState(s, GL_TRIANGLES);
        gfxUseProgram(l->program);
        gfxUploadConstants(*l, d.target);
    } else {
        FixedProgram* f = gfxFixedProgram(s.texture != nullptr, s.fog, false);
        if (!f) return;
        gfxApplyState(s, GL_TRIANGLES);
        gfxUseProgram(f->program);
        gfxUploadFixedUniforms(*f, s);
    }
    gfxBindVertexArray(mesh->vertexArray);
    // The null pointer means byte offset 0 in the vertex array's index buffer; 12 faces read 36
    // indices.
    glDrawElements(GL_TRIANGLES, mesh->faceCount * 3, GL_UNSIGNED_SHORT, nullptr);
    ++d.stats.glDraws;
}
