// vantrel-render: runs the intro's real frame pipeline headless at a fixed frame rate, with the
// music mixed offline in step, and writes pictures and sound.
//
//   vantrel-render [--out DIR] [OPTION]... (render_options.cpp lists them all)
//
// Frame k runs with the timer reading round(k x 1000 / fps) ms. A shot at time T is frame
// round(T x fps): DIR/frame-T.png (the back buffer) and, with --display, DIR/display-T.png (the
// display texture after that frame's stage A), T with three decimals. --key T:KEY holds KEY
// (left, right, up, down, escape) down during frame round(T x fps) only. The run ends after the
// last shot or key, or at --until T, or when Escape ends the program. --report T prints, every T
// seconds of scene time and at the end, the resident memory, the count of drawn vertices with a
// non-finite position, and the longest stretch of silent audio so far (for long runs).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/png/png.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "tools/render/output_file.h"
#include "tools/render/progress.h"
#include "tools/render/render_options.h"
#include "tools/render/wav.h"

namespace {

using Options = RenderOptions;

constexpr uint32_t sampleRate = 44100;

// The longest run of silent stereo frames (both channels within +-16 of zero) in the mix so far.
struct SilenceMeter {
    uint64_t current = 0, longest = 0;
    void add(const std::vector<int16_t>& samples) {
        for (size_t i = 0; i + 1 < samples.size(); i += 2) {
            if (std::abs(samples[i]) <= 16 && std::abs(samples[i + 1]) <= 16) {
                longest = std::max(longest, ++current);
            } else {
                current = 0;
            }
        }
    }
};

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void printReport(double t, const SilenceMeter& silence) {
    std::printf("report %.3f rss_kb %ld nonfinite %llu silence_max_s %.3f\n", t,
                residentKilobytes(), (unsigned long long)gfxStats().nonFiniteVertices,
                double(silence.longest) / sampleRate);
    std::fflush(stdout);
}

struct Run {
    long frame;
    const std::multimap<long, int>* keys;
} run;

bool keyDownThisFrame(int key) {
    auto range = run.keys->equal_range(run.frame);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == key) return true;
    return false;
}

uint64_t startTimer() {
    return 0;
}

Options parse(int argc, char** argv) {
    Options o;
    CommandLine line = renderCommandLine(o);
    std::string error;
    switch (parseCommandLine(line, argc, argv, error)) {
    case CommandOutcome::help:
        printCommandHelp(line, stdout);
        std::exit(0);
    case CommandOutcome::error:
        printCommandError(line, error);
        std::exit(2);
    case CommandOutcome::run:
        break;
    }
    if (o.out.empty() && !o.shots.empty()) {
        printCommandError(line, "--shot needs --out DIR");
        std::exit(2);
    }
    for (auto& [t, code] : o.keyTimes)
        o.keys.insert({frameAt(t, o.fps), code});
    return o;
}

bool writeTarget(GfxSurface* target, const std::string& path) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gfxReadTarget(target, rgba, width, height);
    std::string error;
    if (!pngWriteRgba(path, rgba.data(), uint32_t(width), uint32_t(height), error)) {
        std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string timeName(double t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", t);
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    std::string error;
    if ((!o.out.empty() && !prepareOutputFolder(o.out, error)) ||
        (!o.wav.empty() && !checkOutputFile(o.wav, error))) {
        std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
        return 1;
    }

    long lastFrame = 0;
    for (double t : o.shots)
        lastFrame = std::max(lastFrame, frameAt(t, o.fps));
    if (!o.keys.empty()) lastFrame = std::max(lastFrame, o.keys.rbegin()->first);
    if (o.until >= 0) lastFrame = std::max(lastFrame, frameAt(o.until, o.fps));
    std::map<long, double> shotAt;
    for (double t : o.shots)
        shotAt[frameAt(t, o.fps)] = t;

    int own = takeOwnMusic("vantrel-render", o.paths, o.recursive, o.loop, false);
    if (own >= 0) return own;

    if (o.report > 0) gfxCheckVertices(true);
    StartupMode mode{
        .headless = true, .blackPause = false, .offlineAudio = true, .readTimer = startTimer};
    int code = startUp(mode);
    if (code != 0) return code == -1 ? 255 : code;

    std::vector<int16_t> audio;
    std::vector<int16_t> chunk;
    uint64_t mixedFrames = 0;
    run.keys = &o.keys;
    const KeySource script{nullptr, keyDownThisFrame};
    bool ok = true;
    SilenceMeter silence;
    long reportEvery = o.report > 0 ? std::max(1L, frameAt(o.report, o.fps)) : 0;
    ProgressLine progress = startProgress();
    for (long k = 0; k <= lastFrame; ++k) {
        run.frame = k;
        showProgress(progress, double(k) / o.fps, double(lastFrame) / o.fps, "vantrel-render");
        uint64_t timerMs = uint64_t(std::llround(double(k) * 1000.0 / o.fps));
        // The music up to this frame's timer reading is mixed first; its syncs see the previous
        // frame's scene time, as they would on the mixing thread.
        uint64_t target = timerMs * sampleRate / 1000;
        if (target > mixedFrames) {
            chunk.resize((target - mixedFrames) * 2);
            modRenderOffline(chunk.data(), target - mixedFrames);
            if (o.report > 0) silence.add(chunk);
            if (!o.wav.empty()) audio.insert(audio.end(), chunk.begin(), chunk.end());
            mixedFrames = target;
        }
        bool exiting = runFrame(timerMs, script);
        auto shot = shotAt.find(k);
        if (shot != shotAt.end()) {
            std::string name = timeName(shot->second);
            ok = writeTarget(state.gfx.backBuffer, o.out + "/frame-" + name + ".png") && ok;
            if (o.display)
                ok = writeTarget(state.gfx.displaySurface, o.out + "/display-" + name + ".png") &&
                     ok;
        }
        if (reportEvery && k > 0 && k % reportEvery == 0) {
            endProgress(progress);
            printReport(timerMs * 0.001, silence);
        }
        if (exiting) break;
    }
    endProgress(progress);
    if (reportEvery) printReport(double(mixedFrames) / sampleRate, silence);
    if (!o.wav.empty() && !writeWav(o.wav, audio, sampleRate)) {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", o.wav.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
