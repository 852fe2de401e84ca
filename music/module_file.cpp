/*
 * Reads a module file through the general whole-file reader and turns the resulting fault into a
 * short phrase that callers print after the path.
 */
#include "music/module_file.h"

#include "platform/modplayer/modplayer.h"

std::string fileFaultWhy(FileFault fault, const std::string& detail) {
    switch (fault) {
    case FileFault::none:
        return {};
    case FileFault::missing:
        return "no such file or folder";
    case FileFault::folder:
    case FileFault::notPlainFile:
        return "not a plain file";
    case FileFault::empty:
        return "empty";
    case FileFault::tooLarge:
        return "too large";
    case FileFault::denied:
        return "permission denied";
    case FileFault::unreadable:
        // Only this case uses `detail`; the others drop it.
        return detail.empty() ? "cannot be read whole" : "cannot be read: " + detail;
    case FileFault::refused:
        return "not a module";
    }
    return {};
}

FileFault readModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::string detail;
    const FileFault fault =
        readWholeFile(path, maxModuleBytes, bytes, detail, modIsInDecoderFormat);
    // The 64 is spelled out in the text, so it must change together with maxModuleBytes (64 << 20
    // bytes). Without a fault, `why` ends up empty.
    why = fault == FileFault::tooLarge ? "larger than 64 MiB, too large for a module"
                                       : fileFaultWhy(fault, detail);
    return fault;
}
