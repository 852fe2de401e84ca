// Metaballs: three field sources polygonised by marching cubes every frame.
#pragma once

// Start-up: the ball field with its three sources and the polygoniser on it.
void initMetaballs();
// Stage A, slot A2.
void drawMetaballs();
