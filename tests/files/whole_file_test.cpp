// Reading an input file whole: a name that turns into a pipe while it is read never blocks, a
// look at the file decides before the whole read, and a file that cannot be reached for want of
// permission says so instead of being missing.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "platform/modplayer/modplayer.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("vantrel-files-" + std::to_string(getpid()));
    TempFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        for (auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs `body` in a child process that must end within `seconds`; its exit code, -1 when it was
// killed (it hung, or crashed).
template <class Body> int inChild(unsigned seconds, Body body) {
    pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WholeFile, ANameSwappedForAPipeWhileReadingNeverBlocks) {
    TempFolder temp;
    const fs::path name = temp.path / "song.xm", plain = temp.path / "plain",
                   pipe = temp.path / "pipe";
    // A thread swaps a plain file and a pipe with no writer under the name, as fast as it can,
    // while the reads go on: each read gets one or the other, and never waits for a writer.
    int code = inChild(20, [&] {
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            for (int i = 0; !done; ++i) {
                if (i % 2 == 0) {
                    writeFile(plain, "module bytes");
                    fs::rename(plain, name);
                } else {
                    mkfifo(pipe.c_str(), 0600);
                    fs::rename(pipe, name);
                }
            }
        });
        // At least 3000 reads, and on until both kinds were met: on a busy machine the swapper may
        // not have run at all during the first few thousand.
        int plainReads = 0, pipes = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < 3000 || ((plainReads == 0 || pipes == 0) &&
                                     std::chrono::steady_clock::now() < giveUp);
             ++i) {
            std::vector<uint8_t> bytes;
            std::string detail;
            FileFault fault = readWholeFile(name.string(), 1000, bytes, detail);
            if (fault == FileFault::none) ++plainReads;
            if (fault == FileFault::notPlainFile) ++pipes;
        }
        done = true;
        swapper.join();
        return plainReads > 0 && pipes > 0 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "-1: a read blocked; 2: the swaps were not both met";
}

TEST(WholeFile, ALookDecidesBeforeTheWholeRead) {
    TempFolder temp;
    const fs::path text = temp.path / "notes.xm";
    writeFile(text, std::string(4 << 20, 't')); // 4 MiB that are no module
    struct Case {
        const char* name;
        std::string path;
        FileFault fault;
        bool wholeReadByLook; // the look read every byte
    };
    const Case cases[] = {
        {"a module", SONG_0, FileFault::none, false},
        {"a large file that is no module", text.string(), FileFault::refused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t lookedAt = 0, size = 0;
        FileLook look = [&](uint64_t fileSize, const FileReadAt& read) {
            size = fileSize;
            return modIsInDecoderFormat(fileSize, [&](uint64_t offset, void* into, size_t count) {
                size_t got = read(offset, into, count);
                lookedAt += got;
                return got;
            });
        };
        std::vector<uint8_t> bytes;
        std::string detail;
        EXPECT_EQ(readWholeFile(c.path, 64 << 20, bytes, detail, look), c.fault);
        EXPECT_EQ(bytes.size(), c.fault == FileFault::none ? size : 0);
        EXPECT_LT(lookedAt, 70000u) << "of " << size;
        EXPECT_GT(lookedAt, 0u);
    }
}

// Access checks are the system's, which lets root through: the cases run as nobody then.
TEST(WholeFile, PermissionIsTheReasonWhereItIsTheFault) {
    TempFolder temp;
    const fs::path closed = temp.path / "closed", unreadable = temp.path / "unreadable.xm";
    fs::create_directories(closed);
    writeFile(closed / "song.xm", "module bytes");
    writeFile(unreadable, "module bytes");
    fs::permissions(unreadable, fs::perms::none);
    fs::permissions(closed, fs::perms::none);
    fs::permissions(temp.path, fs::perms::all);
    struct Case {
        const char* name;
        std::string path;
        FileFault fault;
    };
    const Case cases[] = {
        {"in a folder that may not be entered", (closed / "song.xm").string(), FileFault::denied},
        {"a file that may not be read", unreadable.string(), FileFault::denied},
        {"a missing file", (temp.path / "none.xm").string(), FileFault::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = inChild(10, [&] {
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
            std::vector<uint8_t> bytes;
            std::string detail;
            FileFault fault = readWholeFile(c.path, 1000, bytes, detail);
            return fault == c.fault ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << "1: another fault; 3: cannot become nobody";
    }
}

} // namespace
