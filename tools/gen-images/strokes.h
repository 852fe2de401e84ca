// The stroke letters of the scroller font, the logo and the menu icon: each character is a few
// centre lines (segments and circular arcs) drawn with a round pen.
//
// Glyph units: x from 0 to 4, y from 0 (baseline) to 8 (cap height), y upwards; a few marks
// (comma, Q's tail, the dollar's bar) reach one unit beyond.
#pragma once

#include <vector>

struct Vec2 {
    double x, y;
};

struct Stroke {
    bool arc = false;
    Vec2 a{}, b{};     // segment ends (a == b: a dot)
    Vec2 centre{};     // arc centre
    double radius = 0; // arc radius
    double from = 0,
           to = 0; // arc angles in degrees, counter-clockwise from +x; to < from runs clockwise
};

using Glyph = std::vector<Stroke>;

// The strokes of a character (letters in either case share them); empty when it has none.
const Glyph& strokeGlyph(char c);

struct Nearest {
    double distance; // from the closest point of any centre line, glyph units
    Vec2 direction;  // unit vector from that point towards p; (0, 0) on the line itself
};

Nearest nearest(const Glyph& glyph, Vec2 p);
