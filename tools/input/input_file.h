// Reading a tool's input file whole, with one line naming what is wrong when it cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the file at `path` into `bytes`. On failure returns false with `error` set to one line
// that names the path and the fault: no such file, a folder, not readable, empty, or larger than
// `maxBytes`.
bool readInputFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error);
