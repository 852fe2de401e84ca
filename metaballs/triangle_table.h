// The standard marching-cubes triangle table (the one published with the classic 256-entry edge
// table), with its corner and edge numbering.
//
// Corners, as bits of the case index (a bit is set when the corner is below the iso level), with
// x along the grid's x, "previous" and "current" the two slices along z, and y along the grid's y:
//   0 (x, y) previous   1 (x+1, y) previous   2 (x+1, y) current   3 (x, y) current
//   4 (x, y+1) previous 5 (x+1, y+1) previous 6 (x+1, y+1) current 7 (x, y+1) current
// Edges: 0 = 0-1, 1 = 1-2, 2 = 3-2, 3 = 0-3, 4 = 4-5, 5 = 5-6, 6 = 7-6, 7 = 4-7, 8 = 0-4,
// 9 = 1-5, 10 = 2-6, 11 = 3-7.
// Each row lists up to five triangles as edge numbers, ended by -1. With this numbering on a grid
// whose axes are x, y, z, a triangle (a, b, c) has (b - a) x (c - a) pointing from the corners
// below towards the corners above: drawn in view space looking along +z, the triangles that face
// the viewer with their below side are the counter-clockwise ones.
#pragma once

#include <cstdint>

extern const int8_t triangleTable[256][16];

// Corner bits at the two ends of each edge, in the numbering above.
extern const uint8_t edgeCorners[12][2];
