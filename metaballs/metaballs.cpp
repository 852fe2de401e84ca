// The metaball pass: moves the balls, rebuilds the mesh and draws it with the metaball programs,
// whose pixel program lights it and paints lines and stripes from the normal alone.
#include "metaballs/metaballs.h"

#include <cmath>

#include "platform/gfx/gfx.h"
#include "scene/state.h"

void initMetaballs() {
    state.metaballs.scene = new MetaballScene();
}

void dropWholeMetaballPeriods() {
    state.metaballs.phase = std::fmod(state.metaballs.phase, metaballPathPeriod);
}

void advanceMetaballs() {
    float& phase = state.metaballs.phase;
    phase = advanceMetaballPhase(phase, state.clock.sceneTime, state.clock.frameDelta,
                                 state.music.accentTimeA);
}

void drawMetaballs() {
    const float sceneTime = state.clock.sceneTime;
    advanceMetaballs();
    MetaballScene& scene = *state.metaballs.scene;
    placeMetaballs(scene.field, state.metaballs.phase);
    IsoSurface& surface = scene.surface;
    surface.polygonise();

    const ShaderPair& programs = state.gfx.metaballShaders;
    gfxSetCullMode(GfxCull::Clockwise);
    gfxSetVertexProgram(programs.vertex);
    gfxSetPixelProgram(programs.pixel);
    // The main projection (4:3), not the square one on the device: the balls show at three
    // quarters of their width beside the other passes of the display.
    const Mat4 worldView = matMultiply(state.worldMatrix, state.viewMatrix);
    gfxSetVertexMatrix(programs.vertex, "mWorldView", worldView);
    gfxSetVertexMatrix(programs.vertex, "mWorldViewProj",
                       matMultiply(worldView, state.gfx.mainProjection));
    gfxSetPixelFloat(programs.pixel, "t", sceneTime);
    gfxSetPixelMatrix(programs.pixel, "mRot", metaballPatternRotation(sceneTime));
    gfxSetVertexFormat(GfxVertexFormat::PositionNormal);
    if (surface.indexCount > 0)
        gfxDrawIndexedUP(GfxPrimitive::TriangleList, 0, surface.vertexCount, surface.indexCount / 3,
                         surface.indices, surface.vertices, sizeof(SurfaceVertex));
    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);
    gfxSetCullMode(GfxCull::CounterClockwise);
}
