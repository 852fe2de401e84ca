// Paths as the program's strings hold them (UTF-8) and as the file system takes them. Through
// char8_t the conversion is UTF-8 on every system: Windows' wide names (never the ANSI code page),
// and unchanged bytes on Linux.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
