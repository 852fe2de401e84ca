// A user's module file read whole, with the player's cap and its look at the first bytes, and the
// words for what keeps a file out; shared by the player's playlist and vantrel-syncs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/whole_file.h"

constexpr uint64_t maxModuleBytes = 64 << 20; // larger files are refused

// The words for a file that cannot be read, for a line of problems.
std::string fileFaultWhy(FileFault fault, const std::string& detail);

// Reads a module file whole once its first bytes show a format the decoder reads; otherwise the
// fault, with `why` set: missing, no plain file, empty, larger than maxModuleBytes, not a module
// (refused before the rest is read) or unreadable.
FileFault readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
