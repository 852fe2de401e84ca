// The model pass: the player sways and drifts before the camera, its screen shows this frame's
// display texture, its buttons their icons, and the previous or next button flashes after a song
// switch.
#include <cmath>
#include <cstring>

#include "model/model.h"

namespace {
// switch_time of the flash's peak: k = s 2^(-11.54 s) is greatest at s = 1/8.
constexpr float pausedGlowTime = 0.125f;
} // namespace

ModelPlacement modelPlacement(float t) {
    // a itself stays in double; c and s are rounded to floats, as is u.
    double a = 0.3 * t;
    float c = float(std::cos(a)), s = float(std::sin(a));
    float u = float((-0.6666667f * double(c) - 0.33333334f * double(s) * s * c) * 0.8);
    double k = u - 0.2 * double(s) * s * s * s * c + 0.5;

    ModelPlacement placement;
    placement.view = matTranslation(float(1.2 - 0.5 * k), float(-k), float(3 - k));
    const float pi = 3.1415927f;
    Mat4 turn = matRotationY(float(0.5 * std::sin(double(t)) + pi));
    Mat4 tilt = matRotationX(float(0.2 * std::cos(double(t))));
    Mat4 roll = matRotationZ(float(0.2 * std::cos(0.2 * t)));
    placement.world = matMultiply(matMultiply(turn, tilt), roll);
    return placement;
}

float switchFlash(float sigma) {
    return sigma * std::exp2(-11.5415602f * sigma);
}

ModelObjectLook modelObjectLook(const char* name) {
    using G = DemoState::Graphics;
    static const struct {
        const char* name;
        ModelObjectLook look;
    } table[] = {
        {"0display", {&G::displayTexture, 0}}, {"0previous", {&G::previousIcon, -1}},
        {"0menu", {&G::menuIcon, 0}},          {"0playpause", {&G::playPauseIcon, 0}},
        {"0next", {&G::nextIcon, +1}},
    };
    for (const auto& row : table)
        if (std::strcmp(name, row.name) == 0) return row.look;
    return {nullptr, 0};
}

namespace {

void drawModelObject(const ModelMeshEntry& entry, float t) {
    GfxPixelProgram* pixel = state.gfx.modelShaders.pixel;
    GfxVertexProgram* vertex = state.gfx.modelShaders.vertex;
    gfxSetPixelBool(pixel, "enable_tex", false);
    gfxSetTexture(nullptr);
    gfxSetVertexFloat(vertex, "song_switch", 0.0f);
    ModelObjectLook look = modelObjectLook(entry.name);
    if (look.texture) {
        gfxSetPixelBool(pixel, "enable_tex", true);
        gfxSetTexture(state.gfx.*look.texture);
    }
    if (look.flashDirection != 0 && look.flashDirection == state.music.switchDirection) {
        gfxSetVertexFloat(vertex, "song_switch", 1.0f);
        gfxSetVertexFloat(vertex, "switch_time", (t - state.music.songStartTime) * 2.0f);
    }
    // While the music is paused the play/pause button stays lit at the flash's peak.
    if (look.texture == &DemoState::Graphics::playPauseIcon && state.music.paused) {
        gfxSetVertexFloat(vertex, "song_switch", 1.0f);
        gfxSetVertexFloat(vertex, "switch_time", pausedGlowTime);
    }
    gfxSetSamplerFilter(GfxFilter::Linear, GfxFilter::Linear);
    gfxSetVertexFormat(GfxVertexFormat::PositionNormalTex);
    gfxDrawMeshSubset(entry.mesh, 0);
}

} // namespace

int modelDrawRank(const char* name) {
    if (std::strcmp(name, "0display") == 0) return 0;
    if (std::strcmp(name, "0wheel") == 0) return 1;
    return modelObjectLook(name).texture != nullptr ? 1 : 2;
}

void drawModel() {
    const float t = state.clock.sceneTime;
    ModelPlacement placement = modelPlacement(t);
    state.viewMatrix = placement.view;
    state.worldMatrix = placement.world;
    gfxSetTransform(GfxTransform::View, state.viewMatrix);
    gfxSetTransform(GfxTransform::World, state.worldMatrix);

    GfxVertexProgram* vertex = state.gfx.modelShaders.vertex;
    GfxPixelProgram* pixel = state.gfx.modelShaders.pixel;
    gfxSetVertexProgram(vertex);
    gfxSetPixelProgram(pixel);
    Mat4 worldView = matMultiply(state.worldMatrix, state.viewMatrix);
    gfxSetVertexMatrix(vertex, "mWorldViewProj", matMultiply(worldView, state.gfx.mainProjection));
    gfxSetVertexMatrix(vertex, "mWorldView", worldView);

    // The parts that lie in front of the body (screen, buttons, wheel) are drawn first, so that
    // the body's samples behind them fail the depth test before they are shaded. The screen
    // comes first of all: binding the display texture makes the driver wait until the display
    // is drawn, and at the start of the back buffer there is nothing else to wait for. The parts
    // do not overlap at equal depths, so the picture is that of the list order.
    for (int rank = 0; rank <= 2; ++rank)
        for (const ModelMeshEntry& entry : state.modelMeshes)
            if (modelDrawRank(entry.name) == rank) drawModelObject(entry, t);

    gfxSetVertexProgram(nullptr);
    gfxSetPixelProgram(nullptr);
}
