// Windows: the file is opened first by its wide (UTF-16) name and then asked what it is, so that
// the answer is about the file that is read.
#include "platform/files/whole_file.h"

#include <algorithm>

#include <windows.h>

#include "platform/files/utf8_path.h"
#include "platform/files/windows_error.h"

// Fetches the system's message, turns it from UTF-16 into UTF-8 by way of a path and trims its end
// so that it fits inside a line: "Access is denied.\r\n" becomes "Access is denied". If the system
// had no text for code 5, the result would be "error 5".
std::string windowsErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into `text`, hence
    // the cast and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 as they stand,
    // since no arguments are given to fill them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message =
        length ? utf8FromPath(std::filesystem::path(std::wstring(text, length))) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

namespace {

// Reads up to `size` bytes at `offset`; the count read (short at the end of the file or after a
// failed read).
size_t readAt(HANDLE file, uint64_t offset, void* into, size_t size) {
    size_t got = 0;
    while (got < size) {
        // Each request carries its own position, split into 32-bit halves: 5 GiB (0x140000000)
        // gives Offset 0x40000000 and OffsetHigh 1. The result therefore does not depend on where
        // an earlier read left the file pointer.
        OVERLAPPED at{};
        at.Offset = DWORD(offset + got);
        at.OffsetHigh = DWORD((offset + got) >> 32);
        DWORD read = 0;
        // ReadFile counts in 32 bits, so one request is capped at 1 GiB and a larger read takes
        // several rounds.
        const DWORD ask = DWORD(std::min<size_t>(size - got, 1u << 30));
        if (!ReadFile(file, static_cast<uint8_t*>(into) + got, ask, &read, &at) || read == 0) break;
        got += read;
    }
    return got;
}

FileFault checkOpen(HANDLE file, uint64_t maxBytes, uint64_t& size, std::string& detail) {
    // Pipes and consoles are turned down here. A folder still counts as a disk file, so the
    // attribute test below has to tell it apart.
    if (GetFileType(file) != FILE_TYPE_DISK) return FileFault::notPlainFile;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER bytes{};
    if (!GetFileInformationByHandle(file, &information)) {
        detail = windowsErrorText(GetLastError());
        return FileFault::unreadable;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileFault::folder;
    if (!GetFileSizeEx(file, &bytes)) {
        detail = windowsErrorText(GetLastError());
        return FileFault::unreadable;
    }
    size = uint64_t(bytes.QuadPart);
    if (size == 0) return FileFault::empty;
    if (size > maxBytes) return FileFault::tooLarge;
    return FileFault::none;
}

} // namespace

// `bytes` is resized only after checkOpen and the look have passed, so an earlier fault leaves it
// untouched; a read that falls short leaves it at full size with only the front filled.
FileFault readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& detail, const FileLook& look) {
    detail.clear();
    if (path.empty()) return FileFault::missing;
    // Backup semantics let a folder open too, so that it is told from a missing file.
    HANDLE file = CreateFileW(pathFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken at once, as later system calls may replace the thread's last error.
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
            code == ERROR_INVALID_NAME)
            return FileFault::missing;
        if (code == ERROR_ACCESS_DENIED) return FileFault::denied;
        detail = windowsErrorText(code);
        return FileFault::unreadable;
    }
    uint64_t size = 0;
    FileFault fault = checkOpen(file, maxBytes, size, detail);
    if (fault == FileFault::none) {
        // The handle is valid only until CloseHandle below, so a look must not keep this function.
        FileReadAt read = [file](uint64_t offset, void* into, size_t count) {
            return readAt(file, offset, into, count);
        };
        if (look && !look(size, read)) {
            fault = FileFault::refused;
        } else {
            bytes.resize(size_t(size));
            if (readAt(file, 0, bytes.data(), bytes.size()) != bytes.size()) {
                fault = FileFault::unreadable;
                // A positioned read at the end of the file fails with ERROR_HANDLE_EOF. The file
                // then became shorter after its size was taken, which leaves no system message to
                // quote, so `detail` stays empty.
                if (DWORD code = GetLastError(); code != ERROR_SUCCESS && code != ERROR_HANDLE_EOF)
                    detail = windowsErrorText(code);
            }
        }
    }
    CloseHandle(file);
    return fault;
}
