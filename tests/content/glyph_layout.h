// The character-to-cell table of the font grid (8 x 7 cells, row by row from the top left), as
// the intro's glyph quads read it; the content tests check the generated fonts and the scroll
// text against it.
#pragma once

#include <cctype>
#include <cstring>

// Cell of a character, -1 when it has none. Semicolon, at sign and percent sign have cells 53 to
// 55, which the scroller font leaves empty.
inline int glyphCell(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 38 + (c - '0');
    static const char marks[] = "!\"#$'().+,-/";
    if (c != 0)
        if (const char* p = std::strchr(marks, c)) return 26 + int(p - marks);
    switch (c) {
    case ':':
        return 48;
    case '>':
        return 49;
    case '=':
        return 50;
    case '<':
        return 51;
    case '?':
        return 52;
    case ';':
        return 53;
    case '@':
        return 54;
    case '%':
        return 55;
    default:
        return -1;
    }
}
