// Metaballs: three field sources polygonised by marching cubes every frame.
#pragma once

#include "metaballs/ball_field.h"
#include "metaballs/iso_surface.h"

// Start-up: the ball field with its three sources and the polygoniser on it.
void initMetaballs();
// Stage A, slot A2: advances the balls' phase by the frame, then draws them.
void drawMetaballs();
// What the pass changes in the scene, without drawing: the phase moved on by the frame.
void advanceMetaballs();

// The pass's objects: the field with sources of weights 0.49, 1.44 and 1.96 (first centred at
// the origin, (1, 0, 0) and (0, 1, 0)), and the surface at iso level 1 on a grid of 24 cells per
// axis from (-4, -4, -4) to (4, 4, 4), refined by 3 bisection steps.
struct MetaballScene {
    MetaballScene();
    BallField field;
    IsoSurface surface;
};

// The phase after one frame: 0.7 units per second, boosted for a fraction of a second after the
// latest accent (seconds of scene time; 0 before the first).
float advanceMetaballPhase(float phase, float sceneTime, float frameDelta, float accentTime);
// The balls' paths repeat after this much phase: every rate in them is a whole number of tenths.
constexpr float metaballPathPeriod = 62.831853f; // 20 pi
// Keeps the accumulated phase small by dropping whole periods; the balls stay where they are.
void dropWholeMetaballPeriods();
// Moves the three sources of the scene's field along their paths to the given phase.
void placeMetaballs(BallField& field, float phase);
// The rotation that turns the surface pattern ("mRot"), as a function of scene time.
Mat4 metaballPatternRotation(float sceneTime);
