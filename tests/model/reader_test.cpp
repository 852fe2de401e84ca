/*
 * Runs readModel on files built in memory and checks the objects, their lists and the fault it
 * reports. The fixture helpers nest chunks into a byte string, read() hands an exact-size copy to
 * the reader, and the tests inspect the returned model. Sound files pin down object order, axis
 * order and which chunks are entered or stepped over. Damaged ones pin down how much is still kept
 * after a fault, since a model comes back in those cases too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/model/fixtures.h"

namespace {

// Reads from a heap block of exactly the file's size, so that AddressSanitizer sees any read past
// its end.
std::unique_ptr<Model> read(const Bytes& file) {
    // This block is freed on return, so the tests also depend on the model holding its own copies
    // and no pointers into the file.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    return std::unique_ptr<Model>(readModel(exact.get(), file.size()));
}

std::vector<std::string> names(const Model& model) {
    std::vector<std::string> out;
    for (const ModelObject& o : model.objects)
        out.push_back(o.name);
    return out;
}

// Compares the lists as raw bytes, so floats must agree bit for bit. Normals must be empty on both
// sides, because the reader leaves them for mesh preparation to fill.
bool same(const ModelObject& a, const ModelObject& b) {
    auto bytes = [](const auto& v) {
        return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0]));
    };
    return a.name == b.name && bytes(a.vertices) == bytes(b.vertices) &&
           bytes(a.uvs) == bytes(b.uvs) && bytes(a.faces) == bytes(b.faces) && a.normals.empty() &&
           b.normals.empty();
}

// All nine coordinates differ, so a swapped axis or a wrong stride shows up in the values.
const std::vector<Vec3> triangle = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
const std::vector<ModelUv> triangleUvs = {{0.25f, 0.75f}, {0, 1}, {1, 0}};

// A file as modelling programs write it: version, master scale, materials, objects, key frames.
Bytes fullFile(uint16_t flags, const Bytes& faceGroups) {
    Bytes version = chunk(0x0002, {3, 0, 0, 0});
    Bytes scale = chunk(0x0100, {0, 0, 0x20, 0x41}); // 10.0
    Bytes material = chunk(0xAFFF, chunk(0xA000, {'m', 'a', 't', 0}));
    // Key-frame data is stepped over unvisited, even where it holds chunks the reader knows.
    Bytes keyframes = chunk(0xB000, vertexList({{9, 9, 9}}));
    // The objects cover three situations: a full mesh with an extra chunk to step over, an object
    // without a mesh, and a mesh with vertices only.
    return mainChunk(
        {version,
         editorChunk({scale, material,
                      namedObject("0display",
                                  {meshChunk({vertexList(triangle),
                                              faceList({{0, 1, 2, flags}}, faceGroups),
                                              uvList(triangleUvs), chunk(0x4160, Bytes(48, 0))})}),
                      namedObject("Omni01", {chunk(0x4600, Bytes(12, 0))}),
                      namedObject("0Next", {meshChunk({vertexList({{0, 0, 0}})})})}),
         keyframes});
}

} // namespace

TEST(ModelReader, ReadsObjectsInFileOrderWithTheAxesReordered) {
    std::unique_ptr<Model> model = read(fullFile(7, {}));
    EXPECT_EQ(model->fault, ModelFault::None);
    // ASSERT stops the test here if an object is lacking, as the indexing below would otherwise
    // run past the list.
    ASSERT_EQ(names(*model), (std::vector<std::string>{"0display", "Omni01", "0Next"}));

    const ModelObject& display = model->objects[0];
    ASSERT_EQ(display.vertices.size(), 3u);
    // File (x, y, z) is stored as (x, z, y); the master scale has no effect.
    EXPECT_EQ(display.vertices[0].x, 1);
    EXPECT_EQ(display.vertices[0].y, 3);
    EXPECT_EQ(display.vertices[0].z, 2);
    // The last file vertex (7, 8, 9) becomes (7, 9, 8).
    EXPECT_EQ(display.vertices[2].y, 9);
    ASSERT_EQ(display.uvs.size(), 3u);
    EXPECT_EQ(display.uvs[0].u, 0.25f);
    EXPECT_EQ(display.uvs[0].v, 0.75f);
    ASSERT_EQ(display.faces.size(), 1u);
    EXPECT_EQ(display.faces[0], (ModelFace{0, 1, 2}));
    EXPECT_TRUE(display.normals.empty());

    // A light: a record with nothing in it.
    const ModelObject& light = model->objects[1];
    EXPECT_TRUE(light.vertices.empty() && light.faces.empty() && light.uvs.empty());
    EXPECT_EQ(model->objects[2].vertices.size(), 1u);
}

TEST(ModelReader, NamesKeepTheirExactBytes) {
    // The samples cover case, an empty name, a control byte, a byte above 127 and a length that no
    // 8-bit count could hold. None contains a zero, since that byte ends a name in the file.
    const std::string tricky[] = {"0display", "0DISPLAY", "", "a b\x01\xFF", std::string(300, 'n')};
    for (const std::string& name : tricky) {
        std::unique_ptr<Model> model = read(namedObject(name, {}));
        ASSERT_EQ(model->objects.size(), 1u);
        EXPECT_EQ(model->objects[0].name, name);
    }
}

TEST(ModelReader, FaceFlagsAndGroupsHaveNoEffect) {
    Bytes groups =
        join({chunk(0x4130, {'m', 'a', 't', 0, 1, 0, 0, 0}), chunk(0x4150, {1, 0, 0, 0})});
    // Both files hold the same geometry. The groups follow the faces inside the face list's own
    // chunk, so bytes left over after the counted faces must not be reported as a fault.
    std::unique_ptr<Model> plain = read(fullFile(0, {}));
    std::unique_ptr<Model> grouped = read(fullFile(0xFFFF, groups));
    EXPECT_EQ(grouped->fault, ModelFault::None);
    ASSERT_EQ(plain->objects.size(), grouped->objects.size());
    for (size_t i = 0; i < plain->objects.size(); ++i)
        EXPECT_TRUE(same(plain->objects[i], grouped->objects[i])) << i;
}

TEST(ModelReader, ContainersAtAnyDepth) {
    struct Case {
        const char* what;
        Bytes file;
        // Names are expected in order of creation: an outer object comes before the one nested in
        // it.
        std::vector<std::string> names;
    } cases[] = {
        {"empty file", {}, {}},
        {"empty main chunk, then an object at the top level",
         join({mainChunk({}), namedObject("top", {})}),
         {"top"}},
        {"empty editor chunk ends at its own end",
         mainChunk({editorChunk({}), namedObject("after", {})}),
         {"after"}},
        {"object inside the main chunk, without an editor chunk",
         mainChunk({namedObject("inner", {})}),
         {"inner"}},
        {"object nested in an object",
         namedObject("outer", {namedObject("nested", {})}),
         {"outer", "nested"}},
        {"unknown chunk's sub-chunks are not visited",
         chunk(0x1234, namedObject("hidden", {})),
         {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Model> model = read(c.file);
        EXPECT_EQ(model->fault, ModelFault::None) << c.what;
        EXPECT_EQ(names(*model), c.names) << c.what;
    }
}

TEST(ModelReader, LaterListsReplaceEarlierOnesAndFillTheCurrentObject) {
    // The second mesh chunk's lists land in the same object; a list after a nested object fills
    // the nested one, the object created last.
    Bytes file = join({namedObject("a", {meshChunk({vertexList(triangle), uvList(triangleUvs)}),
                                         meshChunk({vertexList({{5, 6, 7}})})}),
                       namedObject("b", {namedObject("c", {}), vertexList(triangle)})});
    std::unique_ptr<Model> model = read(file);
    ASSERT_EQ(model->objects.size(), 3u);
    ASSERT_EQ(model->objects[0].vertices.size(), 1u);
    // File vertex (5, 6, 7) is stored as (5, 7, 6), so y is 7.
    EXPECT_EQ(model->objects[0].vertices[0].y, 7);
    // Each list is replaced on its own: the second mesh chunk has no texture coordinates, so the
    // three earlier ones stay beside a single vertex.
    EXPECT_EQ(model->objects[0].uvs.size(), 3u);
    EXPECT_TRUE(model->objects[1].vertices.empty());
    EXPECT_EQ(model->objects[2].vertices.size(), 3u);
}

TEST(ModelReader, MalformedFilesAreReadSafely) {
    Bytes good = namedObject("good", {meshChunk({vertexList(triangle)})});
    Bytes deep = namedObject("deep", {});
    // With the object itself this makes 101 nested chunks, so the case only works while
    // modelMaxNesting is below that. The shallow file below has exactly modelMaxNesting chunks
    // inside one another.
    for (int i = 0; i < 100; ++i)
        deep = chunk(0x4D4D, deep);
    Bytes shallow = namedObject("shallow", {});
    for (int i = 0; i < modelMaxNesting - 1; ++i)
        shallow = chunk(0x4D4D, shallow);
    // The cut leaves the main chunk's stated length 5 bytes beyond the file. The chunk is then not
    // entered at all, so even its first, intact object is absent from the result.
    Bytes truncated = mainChunk({good, good});
    truncated.resize(truncated.size() - 5);

    struct Case {
        const char* what;
        Bytes file;
        // A fault ends the damaged container or drops the damaged list, and reading goes on after
        // it where it can. That is why many cases still expect the object "good" that follows the
        // damage.
        ModelFault fault;
        std::vector<std::string> names;
        // One count per object, in the order of the names. A list whose count does not fit is
        // dropped whole: claiming 4 vertices with 3 present gives 0, not 3.
        std::vector<size_t> vertexCounts;
    } cases[] = {
        {"zero length ends the container",
         mainChunk({good, chunk(0x0002, {}, 0), good}),
         ModelFault::ChunkTooShort,
         {"good"},
         {3}},
        {"length 5 ends the container",
         mainChunk({good, chunk(0x4000, {'x', 0}, 5), good}),
         ModelFault::ChunkTooShort,
         {"good"},
         {3}},
        {"child longer than its parent",
         join({mainChunk({chunk(0x4000, {'x', 0}, 100)}), good}),
         ModelFault::ChunkPastParent,
         {"good"},
         {3}},
        {"main chunk longer than the file", truncated, ModelFault::ChunkPastParent, {}, {}},
        {"header cut off", Bytes{0x4D, 0x4D, 10}, ModelFault::ChunkPastParent, {}, {}},
        {"trailing bytes shorter than a header",
         join({good, Bytes{1, 2}}),
         ModelFault::ChunkPastParent,
         {"good"},
         {3}},
        {"vertex count past its chunk",
         namedObject("v", {vertexList(triangle, 4), faceList({{0, 1, 2, 0}})}),
         ModelFault::CountPastChunk,
         {"v"},
         {0}},
        {"face count past its chunk",
         namedObject("f", {vertexList(triangle), faceList({}, {}, 1)}),
         ModelFault::CountPastChunk,
         {"f"},
         {3}},
        {"texture-coordinate count past its chunk",
         namedObject("t", {vertexList(triangle), uvList(triangleUvs, 60000)}),
         ModelFault::CountPastChunk,
         {"t"},
         {3}},
        {"list without its count",
         namedObject("n", {chunk(0x4110, {7})}),
         ModelFault::CountPastChunk,
         {"n"},
         {0}},
        {"list before any object",
         mainChunk({vertexList(triangle), good}),
         ModelFault::ListWithoutObject,
         {"good"},
         {3}},
        {"name without its zero",
         join({chunk(0x4000, {'a', 'b'}), good}),
         ModelFault::UnterminatedName,
         {"good"},
         {3}},
        {"nesting beyond the bound", deep, ModelFault::NestingTooDeep, {}, {}},
        {"nesting within the bound", shallow, ModelFault::None, {"shallow"}, {0}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Model> model = read(c.file);
        EXPECT_EQ(model->fault, c.fault) << c.what;
        EXPECT_EQ(names(*model), c.names) << c.what;
        std::vector<size_t> counts;
        for (const ModelObject& o : model->objects)
            counts.push_back(o.vertices.size());
        EXPECT_EQ(counts, c.vertexCounts) << c.what;
    }
}

// Every prefix of a sound file, and the file with bytes overwritten at random, must read without
// touching memory outside the bytes (AddressSanitizer watches).
TEST(ModelReader, CutAndDamagedFilesStayInsideTheirBytes) {
    Bytes file = fullFile(1, chunk(0x4150, {1, 0, 0, 0}));
    for (size_t n = 0; n < file.size(); ++n) {
        std::unique_ptr<Model> model = read(Bytes(file.begin(), file.begin() + long(n)));
        // Zero bytes count as a sound empty file. Any longer prefix cuts the main chunk or its
        // header short, so it must report a fault.
        if (n > 0) {
            EXPECT_NE(model->fault, ModelFault::None) << n;
        }
    }
    // The fixed seed gives the same damage on every run, so a failing trial can be repeated.
    std::mt19937 random(12345);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes damaged = file;
        for (int i = 0; i < 4; ++i)
            damaged[random() % damaged.size()] = uint8_t(random());
        // No fault is expected here, because an overwritten byte may change only a coordinate or a
        // letter of a name.
        std::unique_ptr<Model> model = read(damaged);
        // In the file a vertex takes 12 bytes, a face 8 with its flags and a texture coordinate 8.
        // Undamaged, "0display" needs 36 + 8 + 24 = 68. Lists larger than the whole file would
        // mean that a damaged count had been believed.
        for (const ModelObject& o : model->objects)
            EXPECT_LE(12 * o.vertices.size() + 8 * o.faces.size() + 8 * o.uvs.size(),
                      damaged.size());
    }
}
