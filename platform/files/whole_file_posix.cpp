/*
 * Reads a whole file through one descriptor: open, check with fstat, offer it to the caller's
 * look, then read from the start. Faults before that read leave `bytes` as it was. Once the open
 * has succeeded, every outcome runs on to the single close at the end.
 */
#include "platform/files/whole_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to `size` bytes at `offset`; the count read (short at the end of the file or after a
// failed read, errno then says why, else it is 0).
size_t readAt(int fd, uint64_t offset, void* into, size_t size) {
    size_t got = 0;
    errno = 0;
    // pread may give less than asked or be interrupted by a signal, so the loop goes on until the
    // count is full, the file ends or a real error comes. It leaves the file position alone, so
    // reads made by a look do not shift the full read.
    while (got < size) {
        ssize_t n = pread(fd, static_cast<uint8_t*>(into) + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

FileFault checkOpen(int fd, uint64_t maxBytes, struct stat& info, std::string& detail) {
    if (fstat(fd, &info) != 0) {
        detail = std::strerror(errno);
        return FileFault::unreadable;
    }
    if (S_ISDIR(info.st_mode)) return FileFault::folder;
    if (!S_ISREG(info.st_mode)) return FileFault::notPlainFile;
    if (info.st_size == 0) return FileFault::empty;
    if (uint64_t(info.st_size) > maxBytes) return FileFault::tooLarge;
    return FileFault::none;
}

} // namespace

FileFault readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& detail, const FileLook& look) {
    detail.clear();
    if (path.empty()) return FileFault::missing;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before checkOpen
    // could turn it down; O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR means that a part of the path used as a folder is not one, as in a.txt/b where
        // a.txt is a file.
        if (errno == ENOENT || errno == ENOTDIR) return FileFault::missing;
        if (errno == EACCES || errno == EPERM) return FileFault::denied;
        detail = std::strerror(errno);
        return FileFault::unreadable;
    }
    struct stat info;
    FileFault fault = checkOpen(fd, maxBytes, info, detail);
    if (fault == FileFault::none) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const size_t size = size_t(info.st_size);
        // Holds the bare descriptor, so a look must not keep this function for use after the close
        // below.
        FileReadAt read = [fd](uint64_t offset, void* into, size_t count) {
            return readAt(fd, offset, into, count);
        };
        if (look && !look(size, read)) {
            fault = FileFault::refused;
        } else {
            bytes.resize(size);
            if (readAt(fd, 0, bytes.data(), size) != size) {
                fault = FileFault::unreadable;
                // readAt sets errno to 0 at its start, so 0 here means that the file ended early,
                // and `detail` stays empty.
                if (errno != 0) detail = std::strerror(errno);
            }
        }
    }
    close(fd);
    return fault;
}
