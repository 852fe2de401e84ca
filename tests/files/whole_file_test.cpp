// Reading an input file whole: each kind of name that cannot be read gets its own fault (a device
// or a pipe without waiting on it), a name that turns into a pipe while it is read never blocks,
// a look at the file decides before the whole read, and a file that cannot be reached for want of
// permission says so instead of being missing. Swapping a pipe in under a file's name and
// permissions taken away from a user are POSIX's; Windows has its own rows (a named pipe, a file
// another program holds without sharing).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "platform/modplayer/modplayer.h"
#include "tests/files/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(WholeFile, EachNameThatCannotBeReadHasItsFault) {
    TempFolder temp("files");
    writeFile(temp.path / "song.xm", "module bytes");
    writeFile(temp.path / "empty.xm", "");
    fs::create_directories(temp.path / "folder.xm");
    struct Case {
        const char* name;
        std::string path;
        FileFault fault;
    };
    std::vector<Case> cases = {
        {"a plain file", (temp.path / "song.xm").string(), FileFault::none},
        {"no name", "", FileFault::missing},
        {"a missing file", (temp.path / "none.xm").string(), FileFault::missing},
        {"in a missing folder", (temp.path / "none" / "song.xm").string(), FileFault::missing},
        {"a folder", (temp.path / "folder.xm").string(), FileFault::folder},
        {"an empty file", (temp.path / "empty.xm").string(), FileFault::empty},
        {"over the limit", (temp.path / "song.xm").string(), FileFault::tooLarge},
#ifdef _WIN32
        {"a device", "NUL", FileFault::notPlainFile},
#else
        {"a device", "/dev/null", FileFault::notPlainFile},
#endif
    };
#ifdef _WIN32
    // A pipe with a listening end and nothing written: a read would wait for ever.
    const std::string pipeName = "\\\\.\\pipe\\vantrel-files-" + std::to_string(getpid());
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096,
                                   4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    cases.push_back({"a named pipe", pipeName, FileFault::notPlainFile});
    // Another program holds the file open and shares nothing.
    const fs::path held = temp.path / "held.xm";
    writeFile(held, "module bytes");
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
    cases.push_back({"a file held without sharing", held.string(), FileFault::unreadable});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        std::string detail;
        const uint64_t limit = c.fault == FileFault::tooLarge ? 11 : 1000;
        EXPECT_EQ(readWholeFile(c.path, limit, bytes, detail), c.fault);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                  c.fault == FileFault::none ? "module bytes" : "");
        // The system's words where they are the only reason given.
        EXPECT_EQ(detail.empty(), c.fault != FileFault::unreadable) << detail;
    }
#ifdef _WIN32
    CloseHandle(holder);
    CloseHandle(pipe);
#endif
}

#ifndef _WIN32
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
    TempFolder temp("files");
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

#endif

TEST(WholeFile, ALookDecidesBeforeTheWholeRead) {
    TempFolder temp("files");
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

#ifndef _WIN32
// Access checks are the system's, which lets root through: the cases run as nobody then.
TEST(WholeFile, PermissionIsTheReasonWhereItIsTheFault) {
    TempFolder temp("files");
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
#endif

} // namespace
