// vantrel: the intro. With no arguments it reads no file and writes nothing (on a terminal, the
// status line of what plays).
#include <cstdio>
#include <random>

#include "app/app.h"
#include "app/frame_stats.h"
#include "app/now_playing.h"
#include "app/options.h"
#include "app/pacing.h"
#include "app/sample_steps.h"
#include "platform/gfx/gfx.h"
#include "platform/process/process.h"
#include "platform/window/window.h"

// How often a hidden window's loop steps the clock and the songs, milliseconds.
constexpr uint32_t hiddenWakeMs = 100;

namespace {

[[noreturn]] void endProgram() {
    endNowPlaying();
    freePlayerModel();
    windowExitProcess(0);
}

} // namespace

int main(int argc, char** argv) {
    adoptProcessStart(argc, argv);
    ProgramOptions options;
    CommandLine line = programCommandLine(options);
    if (int exitCode = takeCommandLine(line, argc, argv); exitCode >= 0) return exitCode;

    options.order.seed = std::random_device()();
    int own = takeOwnMusic("vantrel", options.paths, options.recursive, options.loop,
                           !options.noLevel, options.list, options.order);
    if (own >= 0) return own;

    StartupMode mode{.headless = false,
                     .blackPause = true,
                     .offlineAudio = false,
                     .readTimer = windowTimeMs,
                     .afterBlackFrame = nullptr,
                     .windowed = options.window,
                     .displayIndex = options.displayIndex,
                     .samples = options.samples ? options.samples : 4};
    int code = startUp(mode);
    if (code != 0) return code;
    openDesktopControls();
    const KeySource keyboard = desktopKeySource();
    FramePacer pacer = startPacer(windowRefreshRate());
    SampleSteps samples =
        startSampleSteps(windowRefreshRate(), gfxBackBufferSamples(), options.samples != 0);
    FrameStats stats;
    for (;;) {
        if (windowHidden()) {
            // Nothing to draw: wake for the window's events or a tenth of a second.
            if (replayFrame(windowTimeMs(), keyboard)) endProgram();
            showNowPlaying();
            windowWaitEvents(hiddenWakeMs);
            continue;
        }
        if (runFrame(windowTimeMs(), keyboard)) endProgram();
        showNowPlaying();
        const uint64_t presentedMs = windowTimeMs();
        adaptSamplesAfterFrame(samples, double(presentedMs));
        if (options.stats) countFrameForStats(stats, double(presentedMs));
        if (uint32_t sleep = paceFrame(pacer, presentedMs)) windowSleep(sleep);
    }
}
