// Windows: the temporary file is held open without sharing deletion, which is what tells a live
// writer's file from one a killed writer left; it is renamed over the target and deleted through
// its own handle. The target is the file the name opens, through symlinks and junctions (a link
// whose file is missing is replaced by the new file, as Windows cannot tell where it leads before
// the file exists). The new file keeps the old one's hidden, system, archive and indexing
// attributes and takes the folder's permissions; a read-only file is refused, as Windows refuses
// to replace it.
#include "platform/files/output.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>

#include <windows.h>

#include "platform/files/utf8_path.h"
#include "platform/files/windows_error.h"

struct OutputFile {
    std::string path;      // as given, for messages
    std::string target;    // the file the path opens, through links
    std::string temporary; // beside the target
    HANDLE handle = INVALID_HANDLE_VALUE;
    int slot = -1;
    uint64_t end = 0;    // where the next appended byte goes
    std::string failure; // the first write's fault
};

namespace {

constexpr size_t partLetters = 6;
const char partEnd[] = ".part";

// The temporary files open now, for removal from a signal handler.
constexpr int slotCount = 64;
struct Slot {
    std::atomic<bool> used{false};
    HANDLE handle = INVALID_HANDLE_VALUE;
};
Slot slots[slotCount];
std::mutex slotsLock;

int takeSlot(HANDLE handle) {
    std::lock_guard<std::mutex> hold(slotsLock);
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].used.load()) continue;
        slots[i].handle = handle;
        slots[i].used.store(true);
        return i;
    }
    return -1;
}

void freeSlot(int i) {
    if (i < 0) return;
    std::lock_guard<std::mutex> hold(slotsLock);
    slots[i].used.store(false);
}

std::wstring wide(const std::string& path) {
    return pathFromUtf8(path).wstring();
}

std::string folderOf(const std::string& path) {
    std::string folder = utf8FromPath(pathFromUtf8(path).parent_path());
    return folder.empty() ? "." : folder;
}

// The file `path` opens, links followed; the path itself when nothing opens there.
std::string targetOf(const std::string& path) {
    HANDLE handle =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
    }
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) return path;
    final.resize(length);
    // The long form's prefix goes, so that names and messages read as usual.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\" + final.substr(7);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    return utf8FromPath(std::filesystem::path(final));
}

// The attributes a replacement keeps; read-only is refused before, the rest are the system's.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string cannotWrite(const std::string& path, DWORD code) {
    return path + ": cannot be written (" + windowsErrorText(code) + ")";
}

bool isPartOf(const std::string& entry, const std::string& name) {
    const size_t endLength = sizeof partEnd - 1;
    return entry.size() == name.size() + 1 + partLetters + endLength &&
           entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '-' &&
           entry.compare(entry.size() - endLength, endLength, partEnd) == 0;
}

bool deleteOnClose(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

void release(OutputFile* file) {
    if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
    freeSlot(file->slot);
    delete file;
}

bool writeBytes(OutputFile* file, uint64_t offset, const void* bytes, size_t size) {
    if (!file->failure.empty()) return false;
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD wrote = 0;
        const DWORD ask = DWORD(std::min<size_t>(size, 1u << 30));
        if (!WriteFile(file->handle, next, ask, &wrote, &at) || wrote == 0) {
            const DWORD code = GetLastError();
            file->failure = "cannot write " + file->path + ": " + windowsErrorText(code);
            return false;
        }
        next += wrote;
        size -= wrote;
        offset += wrote;
    }
    if (offset > file->end) file->end = offset;
    return true;
}

} // namespace

bool outputCheck(const std::string& path, std::string& error) {
    const std::string target = targetOf(path);
    const DWORD attributes = GetFileAttributesW(wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = path + ": is a folder";
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            error = path + ": cannot be written (the file is read-only)";
            return false;
        }
        HANDLE handle = CreateFileW(wide(target).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = cannotWrite(path, GetLastError());
            return false;
        }
        const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
        CloseHandle(handle);
        if (!disk) error = path + ": is a device, not a file";
        return disk;
    }
    const DWORD missing = GetLastError();
    if (missing != ERROR_FILE_NOT_FOUND) {
        error = cannotWrite(path, missing);
        return false;
    }
    const DWORD folder = GetFileAttributesW(wide(folderOf(target)).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES) {
        error = cannotWrite(path, GetLastError());
        return false;
    }
    if (!(folder & FILE_ATTRIBUTE_DIRECTORY)) {
        error = cannotWrite(path, ERROR_DIRECTORY);
        return false;
    }
    return true;
}

std::vector<std::string> outputRemoveStale(const std::string& path) {
    std::vector<std::string> removed;
    const std::string target = targetOf(path);
    const std::string name = utf8FromPath(pathFromUtf8(target).filename());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide(target + "-*" + partEnd).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return removed;
    do {
        const std::string entry = utf8FromPath(std::filesystem::path(found.cFileName));
        if (!isPartOf(entry, name) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::string part =
            utf8FromPath(pathFromUtf8(target).parent_path() / pathFromUtf8(entry));
        // A live writer's file refuses deletion.
        if (DeleteFileW(wide(part).c_str())) removed.push_back(part);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

OutputFile* outputOpen(const std::string& path, std::string& error) {
    static std::mutex randomLock;
    static std::mt19937 random(std::random_device{}());
    OutputFile* file = new OutputFile;
    file->path = path;
    file->target = targetOf(path);
    const DWORD old = GetFileAttributesW(wide(file->target).c_str());
    for (int tries = 0; tries < 100; ++tries) {
        std::string letters;
        {
            std::lock_guard<std::mutex> hold(randomLock);
            for (size_t i = 0; i < partLetters; ++i)
                letters += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        }
        std::string name = file->target + "-" + letters + partEnd;
        HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file->handle = handle;
            file->temporary = name;
            file->slot = takeSlot(handle);
            if (old != INVALID_FILE_ATTRIBUTES && (old & keptAttributes)) {
                FILE_BASIC_INFO basic{};
                basic.FileAttributes = old & keptAttributes;
                SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
            }
            return file;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error = "cannot write " + path + ": " + windowsErrorText(code);
            break;
        }
    }
    if (error.empty()) error = "cannot write " + path + ": no free temporary name";
    release(file);
    return nullptr;
}

const std::string& outputTemporaryName(const OutputFile* file) {
    return file->temporary;
}

bool outputWrite(OutputFile* file, const void* bytes, size_t size) {
    return writeBytes(file, file->end, bytes, size);
}

bool outputWriteAt(OutputFile* file, uint64_t offset, const void* bytes, size_t size) {
    return writeBytes(file, offset, bytes, size);
}

bool outputFinish(OutputFile* file, std::string& error) {
    if (file->failure.empty() && !FlushFileBuffers(file->handle))
        file->failure = "cannot write " + file->path + ": " + windowsErrorText(GetLastError());
    // Windows refuses to replace a read-only file (wine lets it be): the same answer on both.
    if (const DWORD old = GetFileAttributesW(wide(file->target).c_str());
        file->failure.empty() && old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY))
        file->failure = "cannot write " + file->path + ": the file is read-only";
    if (file->failure.empty()) {
        // The rename goes through the open handle, which no one else can delete meanwhile.
        const std::wstring target = std::filesystem::absolute(pathFromUtf8(file->target)).wstring();
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = DWORD(target.size() * sizeof(wchar_t));
        std::copy(target.begin(), target.end(), rename->FileName);
        if (!SetFileInformationByHandle(file->handle, FileRenameInfo, rename, DWORD(buffer.size())))
            file->failure = "cannot write " + file->path + ": " + windowsErrorText(GetLastError());
    }
    if (!file->failure.empty()) {
        error = file->failure;
        outputAbort(file);
        return false;
    }
    release(file);
    return true;
}

void outputAbort(OutputFile* file) {
    deleteOnClose(file->handle);
    release(file);
}

bool outputWriteFile(const std::string& path, const void* bytes, size_t size, std::string& error) {
    OutputFile* file = outputOpen(path, error);
    if (!file) return false;
    outputWrite(file, bytes, size);
    return outputFinish(file, error);
}

void outputRemoveAllNow() {
    for (Slot& slot : slots)
        if (slot.used.load()) deleteOnClose(slot.handle);
}
