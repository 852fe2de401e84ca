// Reading a plain file whole into memory, for the inputs a user names (module files, 3DS files).
// Callers word the faults for their own messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FileFault {
    none,
    missing,      // no such file (or an empty path)
    folder,       // a folder where a file belongs
    notPlainFile, // a device, a pipe or a socket: reading it could block or never end
    empty,
    tooLarge,   // over the caller's limit
    unreadable, // `detail` gives the system's words, or is empty when a read stopped short
};

// Reads the plain file at `path` into `bytes` when it holds 1 to `maxBytes` bytes.
FileFault readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                        std::string& detail);
