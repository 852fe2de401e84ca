// The intro as a web page. The browser owns the frame loop: it calls pageFrame once per display
// refresh (requestAnimationFrame), and nothing here waits or sleeps. The page's script (the
// shell, web/shell.html) shows the "click to start" card, reads the query and the user's files,
// and mirrors what this file publishes into `window.vantrel`.
//
// Live: the device and every resource are made at load, behind the card; the first click starts
// the black pause, timed by the frames, then the sound and the first song, as on the desktop.
// `?shot=T`: the frames of a fixed 60 Hz clock with the music mixed offline and silent, as
// vantrel-render runs them, up to the frame of scene time T, which stays on the canvas; the
// document's title then reads "shot ready".
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/sample_steps.h"
#include "music/playlist.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/window/window.h"
#include "scene/state.h"

namespace {

constexpr double shotFps = 60.0;
constexpr uint32_t sampleRate = 44100;
constexpr int shotFramesPerCall = 4; // frames drawn per browser callback on the way to a shot

enum class Phase { WaitingForClick, BlackPause, Running, Ended, Shot };

struct Page {
    Phase phase = Phase::WaitingForClick;
    StartupMode mode{};
    double shotTime = -1;     // seconds, the scene time of the shot; < 0 live
    long shotFrame = 0;       // the frame that is the shot
    long frame = 0;           // frames run so far (shot)
    uint64_t mixedFrames = 0; // audio frames mixed offline so far (shot)
    uint64_t clickMs = 0;     // timer reading at the click
    SampleSteps samples{};
    double fpsWindowStartMs = -1;
    int fpsFrames = 0;
    double fps = 0;
};

Page page;

uint64_t shotTimerMs() {
    return uint64_t(std::llround(double(page.frame) * 1000.0 / shotFps));
}

const std::vector<int>& noPresses() {
    static const std::vector<int> none;
    return none;
}

// What the page's script shows as window.vantrel.
void publish() {
    const int song = page.phase == Phase::Running || page.phase == Phase::Ended
                         ? int(state.music.currentSong)
                         : 0;
    const char* title = playlistLength() > 0 ? songTitle(song) : "";
    EM_ASM(
        {
            if (Module.vantrelPublish) Module.vantrelPublish($0, $1, $2, $3, $4, UTF8ToString($5));
        },
        page.fps, gfxBackBufferSamples(), modPlayedSeconds(), song, playlistLength(), title);
}

void countFrame(double nowMs) {
    if (page.fpsWindowStartMs < 0) page.fpsWindowStartMs = nowMs;
    ++page.fpsFrames;
    if (nowMs - page.fpsWindowStartMs >= 1000.0) {
        page.fps = page.fpsFrames * 1000.0 / (nowMs - page.fpsWindowStartMs);
        page.fpsWindowStartMs = nowMs;
        page.fpsFrames = 0;
    }
}

void runShotFrames() {
    std::vector<int16_t> chunk;
    const KeySource none{nullptr, noPresses};
    for (int i = 0; i < shotFramesPerCall && page.frame <= page.shotFrame; ++i, ++page.frame) {
        uint64_t timerMs = shotTimerMs();
        // The music up to this frame's timer reading is mixed first, as vantrel-render does.
        uint64_t target = timerMs * sampleRate / 1000;
        if (target > page.mixedFrames) {
            chunk.resize((target - page.mixedFrames) * 2);
            modRenderOffline(chunk.data(), target - page.mixedFrames);
            page.mixedFrames = target;
        }
        runFrame(timerMs, none);
    }
    if (page.frame > page.shotFrame) {
        page.phase = Phase::Ended;
        emscripten_cancel_main_loop();
        EM_ASM({ document.title = "shot ready"; });
    }
}

// The canvas at the browser window's size in device pixels (the shot's at its own 1024 x 768).
void fitCanvas() {
    int width = EM_ASM_INT({ return Math.max(1, Math.round(innerWidth * devicePixelRatio)); });
    int height = EM_ASM_INT({ return Math.max(1, Math.round(innerHeight * devicePixelRatio)); });
    windowSetSize(width, height);
}

void pageFrame() {
    const uint64_t now = windowTimeMs();
    fitCanvas();
    switch (page.phase) {
    case Phase::Shot:
        runShotFrames();
        return;
    case Phase::WaitingForClick:
        if (EM_ASM_INT({ return Module.vantrelClicked ? 1 : 0; })) {
            page.clickMs = now;
            page.phase = Phase::BlackPause;
        }
        break;
    case Phase::BlackPause:
        // The black frame stays on the canvas; the sound and the song start after the pause.
        if (now - page.clickMs >= blackPauseMs) {
            int code = startMusic(page.mode);
            if (code != 0) {
                std::fprintf(stderr, "vantrel: the show cannot start (%d)\n", code);
                page.phase = Phase::Ended;
                break;
            }
            page.samples = startSampleSteps(60, gfxBackBufferSamples(), false);
            page.phase = Phase::Running;
        }
        break;
    case Phase::Running: {
        const KeySource keyboard{windowPollEvents, windowKeyPresses};
        if (runFrame(windowTimeMs(), keyboard)) {
            page.phase = Phase::Ended; // Escape has faded to black: the page stops
            EM_ASM({
                if (Module.vantrelEnded) Module.vantrelEnded();
            });
        }
        const uint64_t presented = windowTimeMs();
        adaptSamplesAfterFrame(page.samples, double(presented));
        countFrame(double(presented));
        break;
    }
    case Phase::Ended:
        emscripten_cancel_main_loop();
        break;
    }
    publish();
}

} // namespace

// Called by the page's script once the user's files are written under /music, with their names
// one a line in the order given: they become the playlist, as files given on the desktop's
// command line do (each one left out is reported on standard error, which the page shows); with
// the show running, the first of them starts. Returns the playlist's length, 0 when none of them
// plays (the playlist then stays as it was).
extern "C" EMSCRIPTEN_KEEPALIVE int pageTakeMusic(const char* names) {
    std::vector<std::string> paths;
    std::string text = names ? names : "";
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) paths.push_back("/music/" + text.substr(start, end - start));
        start = end + 1;
    }
    if (paths.empty() || takeOwnMusic("vantrel", paths, false, false, true, false) >= 0) return 0;
    if (page.phase == Phase::Running && !playFirstSong())
        std::fprintf(stderr, "vantrel: none of the modules plays\n");
    publish();
    return playlistLength();
}

int main() {
    page.shotTime = EM_ASM_DOUBLE({ return Module.vantrelShotTime; });
    const bool shot = page.shotTime >= 0;
    page.mode = StartupMode{.headless = false,
                            .blackPause = false,
                            .offlineAudio = shot,
                            .readTimer = shot ? shotTimerMs : windowTimeMs,
                            .afterBlackFrame = nullptr,
                            .windowed = true,
                            .displayIndex = -1,
                            .samples = 4};
    uint64_t blackFrameMs = 0;
    if (startDevice(page.mode, blackFrameMs) != 0) {
        EM_ASM({
            if (Module.vantrelFailed) Module.vantrelFailed();
        });
        return 1;
    }
    if (shot) {
        page.shotFrame = std::lround(page.shotTime * shotFps);
        if (startMusic(page.mode) != 0) return 1;
        page.phase = Phase::Shot;
    }
    publish();
    emscripten_set_main_loop(pageFrame, 0, false);
    return 0;
}
