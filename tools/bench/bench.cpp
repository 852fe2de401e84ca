// vantrel-bench [--frames N]: times whole frames headless beside the floor measured in the same
// run (clearing both targets, one full-screen quad, the resolve), and the pieces of a frame.
// Prints one figure a line as "name: value".
#include "tools/bench/bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"

namespace {

double blackFrameAt;

uint64_t startTimer() {
    return 0;
}
bool noKey(int) {
    return false;
}
void markBlackFrame() {
    blackFrameAt = benchNowMs();
}

struct FloorVertex {
    float x, y, z;
    uint32_t colour;
};

// The least a frame can cost: both targets cleared, one full-screen quad, the resolve.
void floorFrame() {
    const FloorVertex quad[4] = {{-1, -1, 0, 0xFF203040},
                                 {-1, 1, 0, 0xFF203040},
                                 {1, 1, 0, 0xFF203040},
                                 {1, -1, 0, 0xFF203040}};
    gfxSetRenderTarget(state.gfx.displaySurface);
    gfxClear(0, 1.0f, 0);
    gfxSetRenderTarget(state.gfx.backBuffer);
    gfxClear(0, 1.0f, 0);
    gfxBeginScene();
    Mat4 identity = matIdentity();
    gfxSetTransform(GfxTransform::World, identity);
    gfxSetTransform(GfxTransform::View, identity);
    gfxSetTransform(GfxTransform::Projection, identity);
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuse);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(FloorVertex));
    gfxEndScene();
    gfxPresent();
}

} // namespace

void benchReport(const char* name, double value) {
    std::printf("%s: %.4f\n", name, value);
}

double benchNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
    long frameCount = 300;
    CommandLine line{
        .program = "vantrel-bench",
        .synopsis = "[OPTION]...",
        .description =
            "Times whole frames of the intro headless, beside the floor measured in the same\n"
            "run (clearing both targets, one full-screen quad, the resolve), and the pieces of\n"
            "a frame. Prints one figure a line as \"name: value\" (milliseconds where the\n"
            "name ends in _ms).",
        .options = {{"--frames", "N", "frames to time (default 300)",
                     [&frameCount](const char* value) {
                         return parseIntegerOption("--frames", value, 1, 1000000, frameCount);
                     }}},
        .positional = nullptr,
        .examples = "  vantrel-bench --frames 300\n",
        .exitCodes = "  0    the figures were printed\n"
                     "  1    no OpenGL 3.3 device, program or image\n"
                     "  2    a bad command line\n",
    };
    int exitCode = takeCommandLine(line, argc, argv);
    if (exitCode >= 0) return exitCode;
    const int frames = int(frameCount);

    double start = benchNowMs();
    StartupMode mode{.headless = true,
                     .blackPause = false,
                     .offlineAudio = true,
                     .readTimer = startTimer,
                     .afterBlackFrame = markBlackFrame};
    int code = startUp(mode);
    if (code != 0) return code == -1 ? 255 : code;
    benchReport("startup_ms", blackFrameAt - start);

    // Frames at 60 per second of scene time, after a few to warm up caches and storage.
    const KeySource keys{nullptr, noKey};
    long frame = 0;
    auto runFrames = [&](int count) {
        for (int i = 0; i < count; ++i, ++frame) {
            uint64_t timerMs = uint64_t(frame * 1000 / 60) + 2000;
            runFrame(timerMs, keys);
        }
        gfxFinish();
    };
    runFrames(30);
    double passTimes[framePassCount] = {};
    framePassTimes = passTimes;
    GfxStats before = gfxStats();
    double t0 = benchNowMs();
    runFrames(frames);
    double frameMs = (benchNowMs() - t0) / frames;
    GfxStats after = gfxStats();
    framePassTimes = nullptr;

    for (int i = 0; i < 30; ++i)
        floorFrame();
    gfxFinish();
    double t1 = benchNowMs();
    for (int i = 0; i < frames; ++i)
        floorFrame();
    gfxFinish();
    double floorMs = (benchNowMs() - t1) / frames;

    benchReport("frame_ms", frameMs);
    benchReport("floor_ms", floorMs);
    benchReport("frame_to_floor", frameMs / floorMs);
    // Draws the passes make, and those that reach OpenGL after merging.
    benchReport("draws_per_frame", double(after.draws - before.draws) / frames);
    benchReport("gl_draws_per_frame", double(after.glDraws - before.glDraws) / frames);
    for (int i = 0; i < framePassCount; ++i) {
        std::string name = std::string("pass_") + framePassNames[i] + "_ms";
        benchReport(name.c_str(), passTimes[i] / frames);
    }
    // The same passes with the rasterizer's work included: the driver is waited for around
    // each, which serialises the frame, so these add up to more than frame_ms.
    double finishedTimes[framePassCount] = {};
    framePassTimes = finishedTimes;
    framePassFinish = true;
    int finishedFrames = std::max(1, frames / 4);
    runFrames(finishedFrames);
    framePassTimes = nullptr;
    framePassFinish = false;
    for (int i = 0; i < framePassCount; ++i) {
        std::string name = std::string("pass_") + framePassNames[i] + "_raster_ms";
        benchReport(name.c_str(), finishedTimes[i] / finishedFrames);
    }
    benchVideo(frames, uint64_t(frame * 1000 / 60) + 2000);
    benchMetaballs();
    benchModel();
    modFree();
    return 0;
}
