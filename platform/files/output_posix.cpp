/*
 * Writes go to a temporary file beside the symlink-resolved target, held under an exclusive flock,
 * and a rename puts it in place at the end. The first write error is kept in the OutputFile: later
 * writes stop at it, and outputFinish turns it into the caller's message and an abort. A table of
 * open temporary names lets a signal handler unlink them without locks or allocation. outputOpen
 * comes first, then the writes, then one call of outputFinish or outputAbort, which frees the
 * file.
 */
#include "platform/files/output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct OutputFile {
    std::string path;      // as given, for messages
    std::string target;    // the file the path leads to through symlinks
    std::string temporary; // beside the target
    int fd = -1;           // holds the lock that marks the temporary file as in use
    int slot = -1;         // in the table of open temporary files
    std::string failure;   // the first write's fault
};

namespace {

constexpr int maxLinks = 40;
constexpr size_t partLetters = 6; // mkstemps' XXXXXX
const char partEnd[] = ".part";

// The temporary files open now, for removal from a signal handler: a slot's name is complete
// before `used` is set, and not changed until it is cleared.
constexpr int slotCount = 64;
struct Slot {
    std::atomic<bool> used{false};
    char name[4096];
};
Slot slots[slotCount];
std::mutex slotsLock;

int takeSlot(const std::string& name) {
    // The name needs room for its terminator. With -1, here or from a full table, the file still
    // works, but outputRemoveAllNow does not know it.
    if (name.size() >= sizeof slots[0].name) return -1;
    std::lock_guard<std::mutex> hold(slotsLock);
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].used.load()) continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].used.store(true);
        return i;
    }
    return -1;
}

void freeSlot(int i) {
    // Accepts -1, so release works on a file that never got a slot.
    if (i < 0) return;
    std::lock_guard<std::mutex> hold(slotsLock);
    slots[i].used.store(false);
}

std::string folderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path; "." gives stat, access and opendir something to open.
    return folder.empty() ? "." : folder;
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string reason(int code) {
    return std::strerror(code);
}

// The file `path` leads to through symlinks: the last link's target even when that is missing.
bool followLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < maxLinks; ++hops) {
        struct stat info;
        // A path that cannot be examined ends the walk as a success: a missing file is a valid
        // target, and other faults show up when it is used.
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        // Some file systems, /proc among them, report size 0 for a link, hence the fallback of
        // 4096.
        std::string link(size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            error = path + ": cannot be written (" + reason(errno) + ")";
            return false;
        }
        link.resize(size_t(length));
        // A relative link counts from its own folder: "out/a" pointing to "b" gives "out/b".
        target = link.front() == '/' ? link : folderOf(target) + "/" + link;
    }
    error = path + ": cannot be written (" + reason(ELOOP) + ")";
    return false;
}

const char* notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a plain file";
}

// Whether `fd` is a temporary file no writer holds; its lock is then ours.
bool abandoned(int fd) {
    // LOCK_NB makes this fail at once while a writer lives instead of waiting for it to finish.
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool isPartOf(const std::string& entry, const std::string& name) {
    const size_t endLength = sizeof partEnd - 1;
    // For "a.wav", "a.wav-Ab12Cd.part" fits: 5 + 1 + 6 + 5 = 17 characters. The length is tested
    // first, so the index and offsets after it stay in range.
    return entry.size() == name.size() + 1 + partLetters + endLength &&
           entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '-' &&
           entry.compare(entry.size() - endLength, endLength, partEnd) == 0;
}

void release(OutputFile* file) {
    // Closing the descriptor also drops the flock.
    if (file->fd >= 0) close(file->fd);
    freeSlot(file->slot);
    delete file;
}

void fail(OutputFile* file, int code) {
    if (file->failure.empty()) file->failure = "cannot write " + file->path + ": " + reason(code);
}

// Writes all of `bytes` at `offset`, or at the end when it is negative.
bool writeBytes(OutputFile* file, int64_t offset, const void* bytes, size_t size) {
    if (!file->failure.empty()) return false;
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        // pwrite leaves the file position alone, so filling in a header does not disturb later
        // appends. Either call may write less than asked: 4 of 10 bytes leaves 6 for the next
        // round.
        ssize_t wrote =
            offset < 0 ? write(file->fd, next, size) : pwrite(file->fd, next, size, off_t(offset));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            fail(file, wrote < 0 ? errno : ENOSPC);
            return false;
        }
        next += wrote;
        size -= size_t(wrote);
        if (offset >= 0) offset += wrote;
    }
    return true;
}

} // namespace

bool outputCheck(const std::string& path, std::string& error) {
    std::string target;
    if (!followLinks(path, target, error)) return false;
    struct stat info;
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = path + ": " + notAFile(info.st_mode);
            return false;
        }
        if (access(target.c_str(), W_OK) != 0) {
            error = path + ": cannot be written (" + reason(errno) + ")";
            return false;
        }
    } else if (errno != ENOENT) {
        error = path + ": cannot be written (" + reason(errno) + ")";
        return false;
    }
    // Checked even when the target exists, since the temporary file is created in this folder and
    // renamed there.
    const std::string folder = folderOf(target);
    int fault = 0;
    if (stat(folder.c_str(), &info) != 0)
        fault = errno;
    else if (!S_ISDIR(info.st_mode))
        fault = ENOTDIR;
    else if (access(folder.c_str(), W_OK | X_OK) != 0)
        fault = errno;
    if (fault != 0) error = path + ": cannot be written (" + reason(fault) + ")";
    return fault == 0;
}

std::vector<std::string> outputRemoveStale(const std::string& path) {
    std::vector<std::string> removed;
    std::string target, ignored;
    if (!followLinks(path, target, ignored)) return removed;
    const std::string folder = folderOf(target), name = nameOf(target);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return removed;
    while (dirent* entry = readdir(dir)) {
        if (!isPartOf(entry->d_name, name)) continue;
        // A target given as a bare name is reported as a bare name, without "./" in front.
        const std::string part = (folder == "." && target.find('/') == std::string::npos)
                                     ? std::string(entry->d_name)
                                     : folder + "/" + entry->d_name;
        // O_NONBLOCK keeps a pipe with a matching name from blocking the open, and O_NOFOLLOW
        // refuses a symlink.
        int fd = open(part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        // The lock must be won before unlink, or a live writer would lose its file. It is held
        // until close.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && abandoned(fd) &&
            unlink(part.c_str()) == 0)
            removed.push_back(part);
        close(fd);
    }
    closedir(dir);
    return removed;
}

OutputFile* outputOpen(const std::string& path, std::string& error) {
    OutputFile* file = new OutputFile;
    file->path = path;
    if (!followLinks(path, file->target, error)) {
        release(file);
        return nullptr;
    }
    for (;;) {
        std::string name = file->target + "-XXXXXX" + partEnd;
        // The suffix length tells mkostemps where the X's end; it writes the chosen letters into
        // name.
        int fd = mkostemps(name.data(), int(sizeof partEnd - 1), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write " + path + ": " + reason(errno);
            release(file);
            return nullptr;
        }
        // A run removing stale files may have taken the new file before it was locked.
        struct stat info;
        // flock waits here for such a run to let go; a link count of 0 then shows the name is
        // gone, and the loop makes another.
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &info) == 0 && info.st_nlink > 0) {
            file->fd = fd;
            file->temporary = name;
            break;
        }
        close(fd);
    }
    file->slot = takeSlot(file->temporary);
    struct stat old;
    mode_t mode = 0;
    if (stat(file->target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
        // Comes before fchmod, because changing the owner can clear the set-user-ID and
        // set-group-ID bits.
        if (fchown(file->fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own files keep their owner; the mode is kept either way.
        }
    } else {
        // umask can only be read by setting it, so the old value goes straight back. A mask of 022
        // gives mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // mkostemps creates the file with mode 0600, so the mode has to be set for new targets too.
    fchmod(file->fd, mode);
    return file;
}

const std::string& outputTemporaryName(const OutputFile* file) {
    return file->temporary;
}

bool outputWrite(OutputFile* file, const void* bytes, size_t size) {
    return writeBytes(file, -1, bytes, size);
}

bool outputWriteAt(OutputFile* file, uint64_t offset, const void* bytes, size_t size) {
    // The offset must fit in int64_t, as writeBytes takes a negative one to mean append.
    return writeBytes(file, int64_t(offset), bytes, size);
}

bool outputFinish(OutputFile* file, std::string& error) {
    // The flush precedes the rename, so that the target's name is not moved to data still waiting
    // to reach the disk. A failure skips the steps after it.
    if (file->failure.empty() && fsync(file->fd) != 0) fail(file, errno);
    if (file->failure.empty() && rename(file->temporary.c_str(), file->target.c_str()) != 0)
        fail(file, errno);
    if (!file->failure.empty()) {
        // Copied first, because outputAbort frees the file.
        error = file->failure;
        outputAbort(file);
        return false;
    }
    release(file);
    return true;
}

void outputAbort(OutputFile* file) {
    unlink(file->temporary.c_str());
    release(file);
}

bool outputWriteFile(const std::string& path, const void* bytes, size_t size, std::string& error) {
    OutputFile* file = outputOpen(path, error);
    if (!file) return false;
    // The result can be ignored: a failure stays in the file and outputFinish returns it.
    outputWrite(file, bytes, size);
    return outputFinish(file, error);
}

// Does not take slotsLock, since the interrupted thread may hold it and the handler would then
// wait forever.
void outputRemoveAllNow() {
    for (Slot& slot : slots)
        if (slot.used.load()) unlink(slot.name);
}
