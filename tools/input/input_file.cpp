/*
 * Turns the fault that readWholeFile reports into a single line of text for the user. Success
 * returns at once and leaves `error` as it was; the failures share the exit below the switch.
 */
#include "tools/input/input_file.h"

#include "platform/files/whole_file.h"

bool readInputFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error) {
    std::string detail;
    switch (readWholeFile(path, maxBytes, bytes, detail)) {
    case FileFault::none:
        return true;
    case FileFault::missing:
        error = "\"" + path + "\": no such file";
        break;
    case FileFault::folder:
        error = path + ": is a folder";
        break;
    case FileFault::notPlainFile:
        error = path + ": is not a plain file";
        break;
    case FileFault::empty:
        error = path + ": is empty";
        break;
    case FileFault::tooLarge:
        // Whole mebibytes, rounded down: a limit of 67108864 bytes shows as 64.
        error = path + ": too large (over " + std::to_string(maxBytes >> 20) + " MB)";
        break;
    case FileFault::denied:
        error = path + ": permission denied";
        break;
    case FileFault::refused: // no look is asked for
    case FileFault::unreadable:
        error = path + ": cannot read (" + (detail.empty() ? "a read error" : detail) + ")";
        break;
    }
    // Done once here, so that both the path and the system's detail are covered.
    error = printableName(error);
    return false;
}
