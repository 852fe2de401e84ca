// The frame loop's one frame: clock, stage A into the display texture, stage B into the back
// buffer, fade, present, keyboard, exit check.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/app.h"
#include "app/clock.h"
#include "effects/effects.h"
#include "metaballs/metaballs.h"
#include "model/model.h"
#include "music/music.h"
#include "music/playlist.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "text/text.h"

const char* const framePassNames[framePassCount] = {
    "ray_fan", "metaballs", "scroller",  "display_line", "gradient", "stars",
    "model",   "sparkles",  "song_list", "note_bars",    "logo",     "fade"};

namespace {

template <typename Pass> void timed(const FramePassHooks& hooks, FramePass which, Pass pass) {
    if (which == hooks.skipped) return;
    if (!hooks.times) {
        pass();
        return;
    }
    if (hooks.finish) gfxFinish();
    auto start = std::chrono::steady_clock::now();
    pass();
    if (hooks.finish) gfxFinish();
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    hooks.times[which] += spent.count();
}

void setView(const Mat4& view) {
    state.viewMatrix = view;
    gfxSetTransform(GfxTransform::View, view);
}

void setWorld(const Mat4& world) {
    state.worldMatrix = world;
    gfxSetTransform(GfxTransform::World, world);
}

// Runs a pass with the depth test off, turning it back on afterwards.
template <typename Pass> void withoutDepthTest(Pass pass) {
    gfxSetDepthTest(false);
    pass();
    gfxSetDepthTest(true);
}

// The ray fan reaches 1.5 from the display's centre at depth 1, where the display's corners lie
// tan(37.5 degrees) x sqrt(2) = 1.09 from it, inside the fan's rim at every turn; its colours are
// opaque. Its first draw covers every texel, so only depth and stencil need clearing.
void clearDisplay() {
    gfxClearColourWithin(nullptr, 0, 0x00000000, 1.0f, 0);
}

void drawStageA(const FramePassHooks& hooks) {
    // The model pass leaves linear filtering set for every pass after it, into the next frame;
    // set here, the first frame of a run, and the first drawn after a replay, sample as every
    // later frame does.
    gfxSetSamplerFilter(GfxFilter::Linear, GfxFilter::Linear);
    gfxSetRenderTarget(state.gfx.displaySurface);
    gfxSetTransform(GfxTransform::Projection, state.gfx.squareProjection);
    clearDisplay();
    gfxBeginScene();
    float t = state.clock.sceneTime;

    setView(matTranslation(0, 0, 1));
    setWorld(matRotationZ(-0.25f * t));
    timed(hooks, passRayFan, [t] {
        uint32_t odd = 0, even = 0;
        rayFanColors(t, odd, even);
        setRayFanColors(odd, even);
        drawRayFan();
    });

    setView(matTranslation(0, 0, 5));
    setWorld(matIdentity());
    timed(hooks, passMetaballs, drawMetaballs);

    setView(matTranslation(0, 0, 7));
    setWorld(matIdentity());
    timed(hooks, passScroller, [] { withoutDepthTest(drawScroller); });

    setView(matTranslation(0, 0, 1));
    setWorld(matIdentity());
    timed(hooks, passDisplayLine, [] { withoutDepthTest(drawDisplayLine); });

    gfxEndScene();
}

// The gradient (B1) covers the back buffer with opaque colour from Direct3D's coordinate 0 to its
// width, so that only samples of the top row and the left column, left of or above their pixel
// centres, can keep the clear colour: those two lines are all the colour clear has to reach.
void clearBackBuffer() {
    GfxSurfaceDesc size = gfxSurfaceDesc(state.gfx.backBuffer);
    const GfxRect uncovered[2] = {{0, 0, int(size.width), 1}, {0, 0, 1, int(size.height)}};
    gfxClearColourWithin(uncovered, 2, 0x00000000, 1.0f, 0);
}

void drawStageB(const FramePassHooks& hooks) {
    gfxSetRenderTarget(state.gfx.backBuffer);
    gfxSetTransform(GfxTransform::Projection, state.gfx.mainProjection);
    clearBackBuffer();
    gfxBeginScene();

    // The player comes first and marks the samples it covers; the gradient and the stars behind
    // it are then kept off them, which gives the picture of drawing them first (they write no
    // depth, and the player overdraws them) without filling samples that it covers.
    auto background = [&hooks] {
        timed(hooks, passGradient, drawBackgroundGradient);
        setView(matTranslation(0, 0, 1));
        timed(hooks, passStars, drawStarTunnel);
    };
    if (hooks.backgroundFirst) background();
    gfxSetStencil(hooks.backgroundFirst ? GfxStencil::Off : GfxStencil::Mark);
    timed(hooks, passModel, drawModel);
    const Mat4 modelView = state.viewMatrix, modelWorld = state.worldMatrix;
    // Stage B goes to the rasterizer whole, at the end of the frame: every hand-over is a batch
    // that all the driver's threads finish together before they start the next, and one that
    // waits for a thread the machine has given to other work holds up all the others.
    if (!hooks.backgroundFirst) {
        gfxSetStencil(GfxStencil::OutsideMark);
        background();
        gfxSetStencil(GfxStencil::Off);
    }

    // The sparkles live in the player's space.
    setView(modelView);
    setWorld(modelWorld);
    timed(hooks, passSparkles, drawSparkles);

    setView(matTranslation(0, 0, 1));
    setWorld(matIdentity());
    timed(hooks, passSongList, [] { withoutDepthTest(drawSongList); });

    timed(hooks, passNoteBars, [] {
        updateNoteSquares();
        drawNoteBars();
    });
    timed(hooks, passLogo, [] {
        drawLogo();
        drawVolumeOverlay();
    });
    float fade = state.input.fadeLevel;
    if (fade >= 0.0f && fade <= 1.0f) timed(hooks, passFade, [fade] { drawFade(fade); });
}

void updateFade() {
    if (state.input.exiting)
        state.input.fadeLevel += 2.0f * state.clock.frameDelta;
    else
        state.input.fadeLevel -= 0.5f * state.clock.frameDelta;
}

void fadeOut() {
    state.input.exiting = true;
    state.input.fadeLevel = 0.0f;
}

// `played`: the song of the switch plays; else the show fades out, `ended` the list as asked.
void switchedSong(bool played, bool ended, int direction) {
    // Only the user's own modules can fail to play; with none left the show fades out.
    if (!played) {
        if (state.input.exiting) return;
        if (!ended) std::fprintf(stderr, "vantrel: no playable module is left\n");
        fadeOut();
        return;
    }
    state.music.switchDirection = direction;
    state.music.songStartTime = state.clock.sceneTime;
    noteSongStart();
}

void switchSong(int direction) {
    switchedSong(stepSong(direction), false, direction);
}

// Dropped files and folders: their first playable module plays at once.
void takeDrops(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<PlaylistEntry> entries = takeDroppedMusic(paths);
    if (!entries.empty()) switchedSong(playAddedSongs(std::move(entries)), false, +1);
}

// Each press in the order it came: two presses of a key in one frame act twice.
void handleKeys(const std::vector<int>& presses) {
    bool next = false;
    for (int key : presses) {
        if (key == keySpace) togglePause();
        if (key == keyPeriod || key == keyRightBracket) seekSong(songPosition() + seekStep);
        if (key == keyComma || key == keyLeftBracket) seekSong(songPosition() - seekStep);
        if (key == keyPlus || key == keyMinus) stepVolume(key == keyPlus ? +1 : -1);
        if (key == keyM) toggleMute();
        if (key == keyLeft || key == keyUp) switchSong(-1);
        if (key == keyRight || key == keyDown) {
            switchSong(+1);
            next = true;
        }
        if (key == keyEscape) fadeOut();
    }
    // The automatic advance asks the player only when no next key decided it already.
    if (!next && !modMusicIsActive()) {
        bool ended = false;
        const bool played = advanceSong(ended);
        switchedSong(played, ended, +1);
    }
}

// The part of a frame after its picture: keyboard, song switching, the exit check.
bool endFrame(const KeySource& keys) {
    if (keys.poll) keys.poll();
    if (keys.drops) takeDrops(keys.drops());
    handleKeys(keys.presses());
    // Leaving, the music fades with the picture: silent when the picture is black.
    if (state.input.exiting)
        modSetVolume(volumeGain() * std::max(0.0f, 1.0f - state.input.fadeLevel));

    if (state.input.exiting && state.input.fadeLevel > 1.0f) {
        modFree();
        return true;
    }
    return false;
}

} // namespace

// Frames: the first with the device's states as the first real frame finds them, the others with
// those that every later frame finds (the passes leave some set: linear filtering, the sparkles'
// blend factors). llvmpipe compiles the metaball programs once more at their fifth draw, 40 ms
// and more that would otherwise stall the third frame of the show; six frames move that into the
// pause as well. The scene's clock does not move, so no pass advances anything.
void rehearseFrames() {
    constexpr int rehearsedFrames = 6;
    gfxBeginRehearsal();
    for (int i = 0; i < rehearsedFrames; ++i) {
        drawStageA({});
        drawStageB({});
        gfxEndScene();
    }
    gfxEndRehearsal();
}

bool runFrame(uint64_t timerMs, const KeySource& keys, const FramePassHooks& hooks) {
    updateSceneClock(timerMs);
    recordHeardHits(state.clock.sceneTime);
    applyMeasuredLevel();
    drawStageA(hooks);
    drawStageB(hooks);
    updateFade();
    gfxEndScene();
    // Resolved and shown once the next frame's stage A is queued: the resolve waits until this
    // picture is drawn, and the rasterizer then goes straight on to that display.
    gfxPresentLater();
    const bool ending = endFrame(keys);
    if (ending) gfxCompletePresent(); // the last frame is shown too
    return ending;
}

bool replayFrame(uint64_t timerMs, const KeySource& keys) {
    updateSceneClock(timerMs);
    recordHeardHits(state.clock.sceneTime);
    advanceMetaballs();
    updateFade();
    return endFrame(keys);
}
