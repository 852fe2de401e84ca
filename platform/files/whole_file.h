// Reading a plain file whole into memory, for the inputs a user names (module files, 3DS files).
// The file is opened first, without blocking, and what is checked is the open file, so that a
// name swapped for a pipe or a device between a check and the read cannot make the program wait.
// Callers word the faults for their own messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class FileFault {
    none,
    missing,      // no such file (or an empty path)
    folder,       // a folder where a file belongs
    notPlainFile, // a device, a pipe or a socket: reading it could block or never end
    empty,
    tooLarge,   // over the caller's limit
    denied,     // the system's permissions keep it from this user (of the file or a folder above)
    unreadable, // `detail` gives the system's words, or is empty when a read stopped short
    refused,    // the caller's look at the file turned it down; the rest was not read
};

// Reads up to `size` bytes at `offset` of the file being looked at; returns the count read.
using FileReadAt = std::function<size_t(uint64_t offset, void* into, size_t size)>;
// A look at a plain file before it is read whole: its size in bytes and a way to read any part
// of it. Returns false to refuse the file.
using FileLook = std::function<bool(uint64_t size, const FileReadAt& read)>;

// A name (or a line holding one) as a message prints it: control bytes, such as a newline or a
// terminal's escape, as \xNN, so that a name can neither break the line nor drive the terminal.
std::string printableName(const std::string& name);

// Reads the plain file at `path` into `bytes` when it holds 1 to `maxBytes` bytes and `look`
// (when given) takes it.
FileFault readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& detail, const FileLook& look = {});
