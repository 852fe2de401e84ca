/*
 * Copies a name byte by byte, spelling control bytes as four characters: a newline (0x0A) becomes
 * \x0a.
 */
#include "platform/files/whole_file.h"

std::string printableName(const std::string& name) {
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (char c : name) {
        // Unsigned, since a negative char from UTF-8 text would fail the comparison below and be
        // escaped.
        const uint8_t byte = uint8_t(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    }
    return shown;
}
