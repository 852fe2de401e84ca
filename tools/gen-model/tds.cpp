/*
 * Serialises materials and meshes into one byte buffer as nested chunks, each a 16-bit id, a
 * 32-bit length and a body that may hold further chunks. write3ds opens the outer chunks, then
 * writes the materials and after them the objects, all through one ChunkWriter appending to the
 * same vector. begin() and end() must pair like brackets, since a chunk's length is only known,
 * and filled in, when it closes.
 */
#include "tools/gen-model/tds.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

class ChunkWriter {
  public:
    explicit ChunkWriter(std::vector<uint8_t>& out) : out_(out) {}

    void begin(uint16_t id) {
        u16(id);
        starts_.push_back(out_.size() - 2);
        u32(0); // patched by end()
    }
    void end() {
        size_t start = starts_.back();
        starts_.pop_back();
        // Counts the six header bytes and any chunks nested inside: a colour from rgb() is 2 + 4 +
        // 3 = 9.
        uint32_t length = uint32_t(out_.size() - start);
        for (int i = 0; i < 4; ++i)
            out_[start + 2 + i] = uint8_t(length >> (8 * i));
    }
    void u16(uint16_t v) {
        out_.push_back(uint8_t(v));
        out_.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_.push_back(uint8_t(v >> (8 * i)));
    }
    void f32(float f) {
        uint32_t bits;
        // Takes the float's bit pattern, so that u32() sets the byte order, low byte first.
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void text(const std::string& s) {
        out_.insert(out_.end(), s.begin(), s.end());
        out_.push_back(0);
    }
    void rgb(uint32_t c) {
        begin(0x0011); // 24-bit colour
        // Red goes first, unlike the low-byte-first numbers: 0x336699 is written as 33 66 99.
        out_.push_back(uint8_t(c >> 16));
        out_.push_back(uint8_t(c >> 8));
        out_.push_back(uint8_t(c));
        end();
    }

  private:
    std::vector<uint8_t>& out_;
    // Open chunks, innermost last, as offsets: these stay valid when out_ reallocates, where
    // pointers would not.
    std::vector<size_t> starts_;
};

void writeMaterial(ChunkWriter& w, const Material& m) {
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.text(m.name);
    w.end();
    const uint16_t colourChunks[3] = {0xA010, 0xA020, 0xA030}; // ambient, diffuse, specular
    const uint32_t colours[3] = {m.ambient, m.diffuse, m.specular};
    for (int i = 0; i < 3; ++i) {
        w.begin(colourChunks[i]);
        w.rgb(colours[i]);
        w.end();
    }
    w.begin(0xA040); // shininess
    w.begin(0x0030); // percentage
    w.u16(m.shininess);
    w.end();
    w.end();
    w.end();
}

void writeObject(ChunkWriter& w, const MeshObject& m) {
    w.begin(0x4000);
    w.text(m.name);
    w.begin(0x4100);

    w.begin(0x4110);
    w.u16(uint16_t(m.vertices.size()));
    // Needs at least one vertex, as the box grows from the first. It is kept in the meshes' axes.
    P3 low = m.vertices.front(), high = low;
    for (const P3& p : m.vertices) {
        w.f32(float(p.x));
        w.f32(float(p.z));
        w.f32(float(p.y));
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    w.end();

    if (!m.uvs.empty()) {
        if (m.uvs.size() != m.vertices.size())
            throw std::runtime_error(m.name + ": one texture coordinate per vertex");
        w.begin(0x4140);
        w.u16(uint16_t(m.uvs.size()));
        for (const Uv& t : m.uvs) {
            w.f32(t.u);
            w.f32(t.v);
        }
        w.end();
    }

    w.begin(0x4160); // local axes: identity, origin at the centre of the object's box
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float f : axes)
        w.f32(f);
    // A box from (0, 0, 0) to (2, 4, 6) has its centre at (1, 2, 3), written as 1, 3, 2 like the
    // vertices.
    P3 centre = (low + high) * 0.5;
    w.f32(float(centre.x));
    w.f32(float(centre.z));
    w.f32(float(centre.y));
    w.end();

    // Stays open past the face list, because the material and smoothing groups are its children.
    w.begin(0x4120);
    w.u16(uint16_t(m.faces.size()));
    for (const auto& f : m.faces) {
        // Vertices keep their order in the file, so only the corners move: {4, 5, 6} is written as
        // 4, 6, 5.
        w.u16(f[0]);
        w.u16(f[2]);
        w.u16(f[1]);
        w.u16(0x0007); // all three edges visible
    }
    w.begin(0x4130); // material group: every face
    w.text(m.material);
    w.u16(uint16_t(m.faces.size()));
    for (size_t i = 0; i < m.faces.size(); ++i)
        w.u16(uint16_t(i));
    w.end();
    // Carries no count: a reader takes one 32-bit mask per face, so m.smoothing needs as many
    // entries as m.faces.
    w.begin(0x4150); // smoothing groups
    for (uint32_t g : m.smoothing)
        w.u32(g);
    w.end();
    w.end();

    w.end();
    w.end();
}

} // namespace

std::vector<uint8_t> write3ds(const std::vector<Material>& materials,
                              const std::vector<MeshObject>& objects) {
    std::vector<uint8_t> out;
    ChunkWriter w(out);
    w.begin(0x4D4D);
    w.begin(0x0002); // file version
    w.u32(3);
    w.end();
    w.begin(0x3D3D);
    w.begin(0x3D3E); // mesh version
    w.u32(3);
    w.end();
    for (const Material& m : materials)
        writeMaterial(w, m);
    w.begin(0x0100); // master scale
    w.f32(1.0f);
    w.end();
    for (const MeshObject& m : objects) {
        bool known = false;
        for (const Material& mat : materials)
            known = known || mat.name == m.material;
        // Thrown before any of this object is written; the buffer is local, so the caller gets no
        // partial file.
        if (!known) throw std::runtime_error(m.name + ": unknown material " + m.material);
        writeObject(w, m);
    }
    w.end();
    w.end();
    return out;
}
