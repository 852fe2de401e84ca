// vantrel-bench [--frames N]: times whole frames headless beside the floor measured in the same
// run (clearing both targets, one full-screen quad, the resolve), at each sample count the driver
// has, the start-up beside a bare device's, the pieces of a frame and what each pass costs it.
// Prints one figure a line as "name: value". Mesa's shader cache is off unless
// MESA_SHADER_CACHE_DISABLE says otherwise, so that the start-up figures are those of a first run.
#include "tools/bench/bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
// The black frame is on the screen once the driver has done its work.
void markBlackFrame() {
    gfxFinish();
    blackFrameAt = benchNowMs();
}

StartupMode benchMode() {
    return {.headless = true,
            .blackPause = false,
            .offlineAudio = true,
            .readTimer = startTimer,
            .afterBlackFrame = markBlackFrame};
}

// Runs `measure` in a child process, which starts as fresh as this one (no driver loaded yet),
// and returns the milliseconds it reports (a figure or a record of them); false when it fails.
template <typename Times> bool inFreshProcess(Times (*measure)(), Times& times) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Times measured = measure();
        ssize_t written = write(pipeEnds[1], &measured, sizeof measured);
        _exit(written == sizeof measured ? 0 : 1);
    }
    close(pipeEnds[1]);
    bool read = child >= 0 && ::read(pipeEnds[0], &times, sizeof times) == sizeof times;
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return read;
}

// A bare device: context, one clear, one present.
double bareDeviceMs() {
    double start = benchNowMs();
    std::string error;
    if (!gfxCreateHeadless(GfxConfig{}, error)) return -1;
    gfxClear(0x00000000, 1.0f, 0);
    gfxPresent();
    gfxFinish();
    return benchNowMs() - start;
}

// The bench's frames run at 60 per second of scene time from this timer reading on.
constexpr uint64_t firstFrameTimerMs = 2000;

// The timer's reading at the bench's frame `frame`.
uint64_t frameTimerMs(long frame) {
    return uint64_t(frame * 1000 / 60) + firstFrameTimerMs;
}

// The first frame after start-up, drawn and finished.
double firstFrameMs() {
    const KeySource keys{nullptr, benchNoPresses};
    double start = benchNowMs();
    runFrame(firstFrameTimerMs, keys);
    gfxFinish();
    return benchNowMs() - start;
}

struct StartupTimes {
    double toBlackFrame = -1;
    // From the black frame to the first song, without the pause: the work the pause covers.
    double pauseWork = -1;
    double firstFrame = -1;
};

// The program's start-up to its black frame, what it does after it, and its first frame.
StartupTimes startUpMs() {
    double start = benchNowMs();
    if (startUp(benchMode()) != 0) return {};
    gfxFinish();
    StartupTimes times{blackFrameAt - start, benchNowMs() - blackFrameAt};
    times.firstFrame = firstFrameMs();
    return times;
}

} // namespace

void benchFloorFrame() {
    const ColorVertex quad[4] = {{-1, -1, 0, 0xFF203040},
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
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, quad, sizeof(ColorVertex));
    gfxEndScene();
    gfxPresent();
}

void benchReport(const char* name, double value) {
    std::printf("%s: %.4f\n", name, value);
}

const std::vector<int>& benchNoPresses() {
    static const std::vector<int> none;
    return none;
}

double benchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double benchProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void benchWeigh(const std::string& name, const std::function<void(int)>& use, int pairs,
                const std::function<void(int)>& runFrames) {
    constexpr int settleFrames = 2, weighedFrames = 6;
    std::vector<double> wallSaved, cpuSaved;
    for (int pair = 0; pair < pairs; ++pair) {
        double wall[2], cpu[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int setting = (turn + pair) % 2;
            use(setting);
            runFrames(settleFrames);
            double t0 = benchNowMs(), c0 = benchProcessCpuMs();
            runFrames(weighedFrames);
            wall[setting] = (benchNowMs() - t0) / weighedFrames;
            cpu[setting] = (benchProcessCpuMs() - c0) / weighedFrames;
        }
        wallSaved.push_back(wall[0] - wall[1]);
        cpuSaved.push_back(cpu[0] - cpu[1]);
    }
    benchReport((name + "_ms").c_str(), benchMedian(wallSaved));
    benchReport((name + "_cpu_ms").c_str(), benchMedian(cpuSaved));
}

double benchNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
    long frameCount = 300;
    bool fitSmoothing = false;
    CommandLine line{
        .program = "vantrel-bench",
        .synopsis = "[OPTION]...",
        .description =
            "Times whole frames of the intro headless, beside the floor measured in the same\n"
            "run (clearing both targets, one full-screen quad, the resolve) at each sample\n"
            "count the driver has, the start-up beside a bare device's, the pieces of a frame\n"
            "and what each pass costs it (frames with and without it in turns). Prints one\n"
            "figure a line as \"name: value\" (milliseconds where the name ends in _ms).\n"
            "Mesa's shader cache is off unless MESA_SHADER_CACHE_DISABLE is set.",
        .options = {{"--frames", "N", "frames to time (default 300)",
                     [&frameCount](const char* value) {
                         return parseIntegerOption("--frames", value, 1, 1000000, frameCount);
                     }},
                    {"--fit-smoothing", nullptr,
                     "print the edge smoothing's shares fitted to the show's four-sample frames, "
                     "in place of the figures",
                     [&fitSmoothing](const char*) {
                         fitSmoothing = true;
                         return std::string();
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
    const bool shaderCacheChosen = std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (fitSmoothing) {
        int code = startUp(benchMode());
        if (code != 0) return code == -1 ? 255 : code;
        benchFitSmoothingShares();
        modFree();
        return 0;
    }

    // Start-up beside a bare device, each in fresh processes, taken in turns (medians of three).
    // The first frame is one frame, which a burst of other work on the machine can double: its
    // figure is the median of the fresh processes' and this one's.
    std::vector<double> floorRuns, startupRuns, pauseWorkRuns, firstFrameRuns;
    for (int i = 0; i < 3; ++i) {
        double floor = -1;
        StartupTimes startup;
        inFreshProcess(bareDeviceMs, floor);
        inFreshProcess(startUpMs, startup);
        floorRuns.push_back(floor);
        startupRuns.push_back(startup.toBlackFrame);
        pauseWorkRuns.push_back(startup.pauseWork);
        firstFrameRuns.push_back(startup.firstFrame);
    }
    if (benchMedian(floorRuns) < 0 || benchMedian(startupRuns) < 0 ||
        benchMedian(pauseWorkRuns) < 0 || benchMedian(firstFrameRuns) < 0) {
        std::fprintf(stderr, "vantrel-bench: the start-up runs failed\n");
        return 1;
    }

    int code = startUp(benchMode());
    if (code != 0) return code == -1 ? 255 : code;

    // Frames at 60 per second of scene time. The first comes right after start-up, with the
    // driver's work of the pause done (the program's pause is 1.5 s).
    firstFrameRuns.push_back(firstFrameMs());
    const KeySource keys{nullptr, benchNoPresses};
    long frame = 1;
    FramePassHooks hooks;
    auto runFrames = [&](int count) {
        for (int i = 0; i < count; ++i, ++frame) {
            runFrame(frameTimerMs(frame), keys, hooks);
        }
        gfxFinish();
    };

    // Each sample count the driver has: a few frames to warm up caches and storage, then rounds
    // of frames and of the floor in turns; the figures are the medians of the rounds, so that a
    // burst of other work on the machine falls on a round of one kind or the other and not on a
    // whole figure. The passes' times and draws are those at 4 samples.
    constexpr int rounds = 7;
    const int perRound = std::max(1, frames / rounds);
    double passTimes[framePassCount] = {};
    uint64_t draws = 0, glDraws = 0; // over the frames timed at 4 samples
    struct Figures {
        int samples;
        double frameMs, floorMs, frameCpuMs, floorCpuMs, ratio;
    };
    std::vector<Figures> figures;
    constexpr int aloneFrames = 7;
    std::vector<double> aloneMs;
    for (int samples : {4, 2, 1}) {
        if (gfxSetBackBufferSamples(samples) != samples) continue;
        runFrames(30);
        for (int i = 0; i < 30; ++i)
            benchFloorFrame();
        gfxFinish();
        if (samples == 4) hooks.times = passTimes;
        std::vector<double> frameMs, floorMs, frameCpuMs, floorCpuMs, ratios;
        for (int round = 0; round < rounds; ++round) {
            GfxStats before = gfxStats();
            double t0 = benchNowMs(), c0 = benchProcessCpuMs();
            runFrames(perRound);
            frameMs.push_back((benchNowMs() - t0) / perRound);
            frameCpuMs.push_back((benchProcessCpuMs() - c0) / perRound);
            if (samples == 4) {
                draws += gfxStats().draws - before.draws;
                glDraws += gfxStats().glDraws - before.glDraws;
            }
            hooks.times = nullptr;
            double t1 = benchNowMs(), c1 = benchProcessCpuMs();
            for (int i = 0; i < perRound; ++i)
                benchFloorFrame();
            gfxFinish();
            floorMs.push_back((benchNowMs() - t1) / perRound);
            floorCpuMs.push_back((benchProcessCpuMs() - c1) / perRound);
            ratios.push_back(frameMs.back() / floorMs.back());
            if (samples == 4) hooks.times = passTimes;
        }
        hooks.times = nullptr;
        // Steady frames timed as the first one is: each drawn and finished alone, from an idle
        // device, so that the first is weighed beside frames that overlap nothing either (at the
        // most samples, as frame_ms).
        for (int i = 0; figures.empty() && i < aloneFrames; ++i) {
            double t0 = benchNowMs();
            runFrames(1);
            aloneMs.push_back(benchNowMs() - t0);
        }
        figures.push_back({samples, benchMedian(frameMs), benchMedian(floorMs),
                           benchMedian(frameCpuMs), benchMedian(floorCpuMs), benchMedian(ratios)});
    }
    gfxSetBackBufferSamples(4);

    benchReport("startup_floor_ms", benchMedian(floorRuns));
    benchReport("startup_ms", benchMedian(startupRuns));
    benchReport("startup_pause_work_ms", benchMedian(pauseWorkRuns));
    benchReport("first_frame_ms", benchMedian(firstFrameRuns));
    benchReport("steady_frame_alone_ms", benchMedian(aloneMs));
    benchReport("first_frame_to_steady", benchMedian(firstFrameRuns) / benchMedian(aloneMs));
    const Figures& most = figures.front();
    benchReport("frame_ms", most.frameMs);
    benchReport("floor_ms", most.floorMs);
    benchReport("frame_to_floor", most.ratio);
    for (const Figures& f : figures) {
        std::string n = std::to_string(f.samples);
        benchReport(("frame_ms_samples_" + n).c_str(), f.frameMs);
        benchReport(("floor_ms_samples_" + n).c_str(), f.floorMs);
        benchReport(("frame_to_floor_samples_" + n).c_str(), f.ratio);
        // The same as processor time of all threads: the work, apart from waiting for cores.
        benchReport(("frame_cpu_ms_samples_" + n).c_str(), f.frameCpuMs);
        benchReport(("floor_cpu_ms_samples_" + n).c_str(), f.floorCpuMs);
    }
    // Draws the passes make, and those that reach OpenGL after merging.
    const double timedFrames = double(rounds * perRound);
    benchReport("draws_per_frame", double(draws) / timedFrames);
    benchReport("gl_draws_per_frame", double(glDraws) / timedFrames);
    for (int i = 0; i < framePassCount; ++i) {
        std::string name = std::string("pass_") + framePassNames[i] + "_ms";
        benchReport(name.c_str(), passTimes[i] / timedFrames);
    }
    // The same passes with the rasterizer's work included: the driver is waited for around
    // each, which serialises the frame, so these add up to more than frame_ms.
    double finishedTimes[framePassCount] = {};
    hooks.times = finishedTimes;
    hooks.finish = true;
    int finishedFrames = std::max(1, frames / 4);
    runFrames(finishedFrames);
    hooks.times = nullptr;
    hooks.finish = false;
    for (int i = 0; i < framePassCount; ++i) {
        std::string name = std::string("pass_") + framePassNames[i] + "_raster_ms";
        benchReport(name.c_str(), finishedTimes[i] / finishedFrames);
    }
    // What each pass costs the frame: rounds of frames without it and with it in turns. Unlike
    // the finished times above, these keep the overlap of the driver's work with the main
    // thread's, so they say what the frame would save without the pass.
    const BenchWeigh weigh = [&](const std::string& name, const std::function<void(int)>& use) {
        benchWeigh(name, use, std::max(5, frames / 20), [&](int count) { runFrames(count); });
    };
    for (int pass = 0; pass < framePassCount; ++pass) {
        if (pass == passFade) continue; // drawn only while the show fades
        weigh(std::string("pass_") + framePassNames[pass] + "_cost",
              [&](int without) { hooks.skipped = without ? pass : framePassCount; });
    }
    hooks.skipped = framePassCount;
    // What the player's stencil mark saves against drawing the gradient and the stars first.
    weigh("stencil_mark_saved", [&](int marked) { hooks.backgroundFirst = !marked; });
    hooks.backgroundFirst = false;
    benchHiddenFaces(weigh);
    const uint64_t nextMs = frameTimerMs(frame);
    benchVideo(frames, nextMs);
    benchShots(nextMs + uint64_t(2 * frames) * 1000 / 60);
    benchVideoJobs(shaderCacheChosen);
    benchSmoothing(frames, nextMs + uint64_t(4 * frames) * 1000 / 60);
    benchMetaballs();
    benchModel();
    modFree();
    return 0;
}
