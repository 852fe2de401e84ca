// Checks made before a long run, so that an output that cannot be written is found at the start
// rather than after the whole render.
#pragma once

#include <string>

// Whether a file can be written at `path` (it is created when missing, then removed again).
// On failure returns false with one line naming the path and the fault in `error`.
bool checkOutputFile(const std::string& path, std::string& error);
// Creates the folder when missing and checks that files can be written in it.
bool prepareOutputFolder(const std::string& path, std::string& error);
