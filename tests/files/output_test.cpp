// Writing an output file on this system's backend: bytes go to a temporary file beside the
// target that is renamed over it at the end and removed on any failure, stale temporary files of
// killed writers are told from live ones, a symlink is written through, and what the old file
// carried (permissions, Windows' attributes) stays.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include "platform/files/output.h"
#include "tests/files/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names in a folder, sorted.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, WritesThroughATemporaryFileBesideTheTarget) {
    TempFolder temp("output");
    const fs::path target = temp.path / "shot.png";
    for (const char* old : {"", "the old picture"}) {
        SCOPED_TRACE(*old ? "over an old file" : "a new file");
        if (*old) writeFile(target, old);
        std::string error;
        OutputFile* file = outputOpen(target.string(), error);
        ASSERT_NE(file, nullptr) << error;
        const fs::path part = fs::path(outputTemporaryName(file));
        EXPECT_TRUE(fs::equivalent(part.parent_path(), temp.path)) << part;
        const std::string name = part.filename().string();
        EXPECT_EQ(name.rfind("shot.png-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("shot.png-XXXXXX.part").size()) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
        EXPECT_TRUE(fs::exists(part));
        EXPECT_TRUE(outputWrite(file, "abcdef", 6));
        EXPECT_TRUE(outputWriteAt(file, 1, "XY", 2));
        EXPECT_TRUE(outputWrite(file, "gh", 2));
        // The target is untouched until the end.
        if (*old)
            EXPECT_EQ(readFile(target), old);
        else
            EXPECT_FALSE(fs::exists(target));
        ASSERT_TRUE(outputFinish(file, error)) << error;
        EXPECT_EQ(readFile(target), "aXYdefgh");
        EXPECT_EQ(entries(temp.path), std::vector<std::string>{"shot.png"});
    }
}

TEST(OutputFile, AFailureRemovesTheTemporaryFileAndKeepsTheTarget) {
    TempFolder temp("output");
    const fs::path target = temp.path / "music.wav";
    writeFile(target, "the old sound");
    std::string error;
    OutputFile* aborted = outputOpen(target.string(), error);
    ASSERT_NE(aborted, nullptr) << error;
    outputWrite(aborted, "new", 3);
    outputAbort(aborted);
    EXPECT_EQ(readFile(target), "the old sound");
    EXPECT_EQ(entries(temp.path), std::vector<std::string>{"music.wav"});

    // A folder took the target's name while the file was written: the rename fails, and the
    // folder and its file stay as they were.
    const fs::path late = temp.path / "late.wav";
    OutputFile* file = outputOpen(late.string(), error);
    ASSERT_NE(file, nullptr) << error;
    outputWrite(file, "new", 3);
    fs::create_directory(late);
    writeFile(late / "kept", "kept");
    EXPECT_FALSE(outputFinish(file, error));
    EXPECT_NE(error.find(late.string()), std::string::npos) << error;
    EXPECT_EQ(readFile(late / "kept"), "kept");
    EXPECT_EQ(entries(temp.path), (std::vector<std::string>{"late.wav", "music.wav"}));
}

TEST(OutputFile, RemovesOnlyWhatKilledWritersLeft) {
    TempFolder temp("output");
    const fs::path target = temp.path / "out.wav";
    std::string error;
    OutputFile* live = outputOpen(target.string(), error);
    ASSERT_NE(live, nullptr) << error;
    const std::string liveName = fs::path(outputTemporaryName(live)).filename().string();
    writeFile(temp.path / "out.wav-abc123.part", "left by a killed run");
    writeFile(temp.path / "out.wav-abc.part", "not one of its names");
    writeFile(temp.path / "other.wav-abc123.part", "another target's");
    const std::vector<std::string> removed = outputRemoveStale(target.string());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(fs::path(removed[0]).filename().string(), "out.wav-abc123.part");
    std::vector<std::string> left = {"other.wav-abc123.part", "out.wav-abc.part", liveName};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(temp.path), left);
    outputAbort(live);
}

// The build made link-fixture/links/link.txt, a symlink to ../target.txt beside it.
TEST(OutputFile, ASymlinkIsWrittenThrough) {
    const fs::path fixture = LINK_FIXTURE, link = fixture / "links" / "link.txt",
                   target = fixture / "target.txt";
    writeFile(target, "old");
    ASSERT_EQ(readFile(link), "old") << "the fixture's link does not lead to its target";
    std::string error;
    EXPECT_TRUE(outputCheck(link.string(), error)) << error;
    EXPECT_TRUE(outputRemoveStale(link.string()).empty());
    ASSERT_TRUE(outputWriteFile(link.string(), "new", 3, error)) << error;
    EXPECT_EQ(readFile(target), "new");
    // The link still leads there, rather than being a file of its own now.
    writeFile(target, "third");
    EXPECT_EQ(readFile(link), "third");
    EXPECT_EQ(entries(fixture), (std::vector<std::string>{"links", "target.txt"}));
    EXPECT_EQ(entries(fixture / "links"), std::vector<std::string>{"link.txt"});
}

#ifdef _WIN32
// A replacement keeps the old file's hidden and system attributes; a read-only file is refused,
// as Windows refuses to replace it, and stays as it was.
TEST(OutputFile, WindowsAttributesStayAndReadOnlyIsRefused) {
    TempFolder temp("output");
    const fs::path hidden = temp.path / "hidden.png", locked = temp.path / "locked.png";
    writeFile(hidden, "old");
    writeFile(locked, "old");
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string error;
    ASSERT_TRUE(outputWriteFile(hidden.string(), "new", 3, error)) << error;
    EXPECT_EQ(readFile(hidden), "new");
    const DWORD kept = GetFileAttributesW(hidden.c_str());
    EXPECT_EQ(kept & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        << std::hex << kept;

    EXPECT_FALSE(outputCheck(locked.string(), error));
    EXPECT_EQ(error, locked.string() + ": cannot be written (the file is read-only)");
    error.clear();
    EXPECT_FALSE(outputWriteFile(locked.string(), "new", 3, error));
    EXPECT_EQ(error, "cannot write " + locked.string() + ": the file is read-only");
    EXPECT_EQ(readFile(locked), "old");
    EXPECT_EQ(entries(temp.path), (std::vector<std::string>{"hidden.png", "locked.png"}));
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#else
TEST(OutputFile, AReplacementKeepsThePermissions) {
    TempFolder temp("output");
    for (fs::perms mode : {fs::perms(0640), fs::perms(0604), fs::perms(0755)}) {
        const fs::path target = temp.path / "shot.png";
        writeFile(target, "old");
        fs::permissions(target, mode);
        std::string error;
        ASSERT_TRUE(outputWriteFile(target.string(), "new", 3, error)) << error;
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(fs::status(target).permissions(), mode) << std::oct << int(mode);
    }
}
#endif

} // namespace
