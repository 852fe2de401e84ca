/*
 * The pair saves nothing: the end sets depth testing on and reloads state.gfx.mainProjection, so
 * nested pairs would break the outer pass.
 */
#include "effects/clip_space.h"

#include "platform/gfx/gfx.h"
#include "scene/state.h"

void beginClipSpace() {
    const Mat4 identity = matIdentity();
    gfxSetTransform(GfxTransform::Projection, identity);
    gfxSetTransform(GfxTransform::View, identity);
    gfxSetTransform(GfxTransform::World, identity);
    gfxSetDepthTest(false);
}

void endClipSpace() {
    gfxSetDepthTest(true);
    gfxSetTransform(GfxTransform::Projection, state.gfx.mainProjection);
}
