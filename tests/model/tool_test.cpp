// vantrel-3ds as a whole program, on files written by the test and on the built model asset.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tests/model/fixtures.h"
#include "tests/support/run_tool.h"

namespace {

ToolRun run(const std::string& arguments) {
    return runTool(VANTREL_3DS, words(arguments));
}

// The process id in the name keeps two test runs going at once from overwriting each other's
// files. The caller removes the file when done.
std::string writeFile(const std::string& name, const Bytes& bytes) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vantrel-3ds-test-" + std::to_string(getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// Splits text into lines and lines into tab-separated fields. A final newline adds no row, and an
// empty field at the end of a line is dropped, because getline finds nothing after the last tab.
std::vector<std::vector<std::string>> rows(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        out.push_back(fields);
    }
    return out;
}

} // namespace

TEST(Vantrel3ds, PrintsEachObjectWithCountsAndExtents) {
    std::vector<FileFace> faces;
    for (const ModelFace& f : cubeFaces())
        faces.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), 0});
    std::vector<Vec3> box = cubeVertices();
    // Gives each axis its own range, so that swapped or mirrored axes change the result: corners
    // at 0 and 1 become x -1 to 1, y 0 to 4 and z 0.5 to 1.5.
    for (Vec3& v : box)
        v = {v.x * 2 - 1, v.y * 4, v.z + 0.5f};
    // The second object has no mesh, so its counts are zero and its extents dashes. The tab in its
    // name must come out escaped, or it would split the row into an extra field.
    std::string file = writeFile(
        "cube.3ds", mainChunk({editorChunk(
                        {namedObject("Box01", {meshChunk({vertexList(box), faceList(faces)})}),
                         namedObject("Omni\t01", {})})}));
    // Extents in the reader's axis order: file y and z change places.
    const std::vector<std::vector<std::string>> read = {
        {"Box01", "8", "12", "0", "-1", "1", "0.5", "1.5", "0", "4"},
        {"Omni\\x0901", "0", "0", "0", "-", "-", "-", "-", "-", "-"}};
    ToolRun plain = run(file);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(rows(plain.out), read);
    ToolRun prepared = run(file + " --prepared");
    EXPECT_EQ(prepared.exitCode, 0);
    std::vector<std::vector<std::string>> expected = read;
    // Preparing changes the vertex count alone: 24 is four corners for each of the six sides,
    // where the file shares 8 among them.
    expected[0][1] = "24";
    EXPECT_EQ(rows(prepared.out), expected);
    std::filesystem::remove(file);
}

TEST(Vantrel3ds, RefusesBrokenFilesWithExitCodeOne) {
    Bytes truncated = mainChunk({namedObject("a", {meshChunk({vertexList({{0, 0, 0}})})})});
    // The chunk lengths were fixed before this byte went, so they promise one byte more than the
    // file holds.
    truncated.pop_back();
    // The one vertex has index 0, while the face also names index 1.
    Bytes missingVertex =
        namedObject("b", {meshChunk({vertexList({{0, 0, 0}}), faceList({{0, 0, 1, 0}})})});
    const struct {
        const char* what;
        std::string arguments;
    } cases[] = {
        {"cut short", writeFile("cut.3ds", truncated)},
        {"not a 3DS file", writeFile("text.3ds", Bytes{'h', 'e', 'l', 'l', 'o', '\n', 'w'})},
        {"face naming a missing vertex, prepared",
         writeFile("face.3ds", missingVertex) + " --prepared"},
        {"no such file", "/nonexistent/file.3ds"},
    };
    for (const auto& c : cases) {
        ToolRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        // Cuts an option off the path; without a space, find gives npos and the whole string is
        // used. Removing the file that does not exist returns false and does not throw.
        std::filesystem::remove(c.arguments.substr(0, c.arguments.find(' ')));
    }
}

TEST(Vantrel3ds, ReadsTheBuiltModel) {
    ToolRun r = run(VANTREL_PLAYER_3DS);
    ASSERT_EQ(r.exitCode, 0);
    auto objects = rows(r.out);
    EXPECT_EQ(objects.size(), 10u);
    for (const auto& fields : objects)
        EXPECT_EQ(fields.size(), 10u);
}
