// The seven images the intro embeds, and the icon the desktop shows for it, drawn procedurally.
#pragma once

#include "platform/png/png.h"

// The character of each cell of the 8 x 7 font grid, row by row from the top left. The scroller
// font leaves the last three cells (semicolon, at sign, percent sign) empty.
inline constexpr char fontCells[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!\"#$'().+,-/0123456789:>=<?;@%";
inline constexpr int fontColumns = 8, fontRows = 7, scrollerGlyphCells = 53;

PngImage scrollerFont(); // 320 x 280 RGBA
PngImage displayFont();  // 95 x 69, 2-bit palette with transparency
PngImage logo();         // 468 x 484 RGBA
PngImage appIcon();      // 256 x 256 RGBA: the logo's record and title, for the desktop
// 58 x 58 grey icons, stored upside down: row 0 is the bottom of the upright picture.
PngImage previousIcon();
PngImage menuIcon();
PngImage playPauseIcon();
PngImage nextIcon();

struct Images {
    PngImage scrollerFont, displayFont, logo, previousIcon, menuIcon, playPauseIcon, nextIcon,
        appIcon;
};
Images buildImages();
