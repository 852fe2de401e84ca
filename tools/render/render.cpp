// vantrel-render: runs the intro's real frame pipeline headless at a fixed frame rate, with the
// music mixed offline in step, and writes pictures and sound.
//
//   vantrel-render [--out DIR] [OPTION]... (render_options.cpp lists them all)
//
// Frame k runs with the timer reading round(k x 1000 / fps) ms. A shot at time T is frame
// round(T x fps): DIR/frame-T.png (the back buffer) and, with --display-textures, DIR/display-T.png
// (the display texture after that frame's stage A), T with three decimals. --key T:KEY presses KEY
// (left, right, up, down, escape, space) at frame round(T x fps), once for each --key. The run ends
// after the last shot or key, or at --until T, or when Escape ends the program. --report T prints,
// every T seconds of scene time and at the end, the resident memory, the count of drawn vertices
// with a non-finite position, and the longest stretch of silent audio so far (for long runs).
// --start T replays the frames before T without drawing them (their music mixed, their events and
// the scene's state taken on), so that the frames from T on are those of a run from 0;
// --clock-start T only starts the scene clock at T seconds. With either, shot, key and until
// times count from the first frame drawn.
//
// --video FILE encodes every frame and the mix into one file (video.h), in lockstep: the sound of
// frame k is the mix that frame k's picture answers to, the samples up to its timer reading
// (exact counts, so no drift over any length); frame 0's is one frame of silence. A note's flash
// and its sound, a key's song switch in picture and sound, thus fall on the same frame. The
// video lasts until --until T exactly (the frame at T is not in it).
//
// Every output is written through platform/files/output.h and checked before the render starts.
// Ctrl-C, SIGTERM or SIGHUP end the run at the next frame: the video and the WAV are completed
// with the frames made so far and the exit code is 128 + the signal's number; a second signal
// ends the program at once and removes the temporary files.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "platform/files/output.h"
#include "platform/files/whole_file.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/process/process.h"
#include "platform/window/window.h"
#include "scene/state.h"
#include "tools/render/output_file.h"
#include "tools/render/progress.h"
#include "tools/render/render_options.h"
#include "tools/render/resident_memory.h"
#include "tools/render/shot_writer.h"
#include "tools/render/video.h"
#include "tools/render/wav.h"

namespace {

using Options = RenderOptions;

constexpr uint32_t sampleRate = 44100;

// Messages name the user's paths: their control bytes are shown escaped.
void complain(const std::string& message) {
    std::fprintf(stderr, "vantrel-render: %s\n", printableName(message).c_str());
}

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

std::vector<int> scriptedPresses;

const std::vector<int>& pressesThisFrame() {
    scriptedPresses.clear();
    auto range = run.keys->equal_range(run.frame);
    for (auto it = range.first; it != range.second; ++it)
        scriptedPresses.push_back(it->second);
    return scriptedPresses;
}

uint64_t startTimer() {
    return 0;
}

Options parse(int argc, char** argv) {
    Options o;
    CommandLine line = renderCommandLine(o);
    if (int exitCode = takeCommandLine(line, argc, argv); exitCode >= 0) std::exit(exitCode);
    if (o.out.empty() && !o.shots.empty()) {
        printCommandError(line, "--shot needs --out DIR");
        std::exit(2);
    }
    if (!o.video.empty() && o.until < 0 && o.shots.empty() && o.keyTimes.empty()) {
        printCommandError(line, "--video needs --until T (the show plays on without end)");
        std::exit(2);
    }
    if (!o.video.empty()) {
        if (std::string fault = videoTypeFault(o.video); !fault.empty()) {
            printCommandError(line, "--video " + o.video + ": " + fault);
            std::exit(2);
        }
    }
    if (o.start > 0 && o.clockStart > 0) {
        printCommandError(line, "--start and --clock-start exclude each other");
        std::exit(2);
    }
    for (auto& [t, code] : o.keyTimes)
        o.keys.insert({frameAt(t, o.fps), code});
    return o;
}

volatile sig_atomic_t interrupted = 0; // the signal that ends the run; 0 none

void onEndingSignal(int signal) {
    if (interrupted) {
        outputRemoveAllNow();
        _exit(128 + signal);
    }
    interrupted = signal;
}

// The video of the run: opened at the first frame, when the picture's size is known.
struct VideoRun {
    VideoFile* file = nullptr;
    bool failed = false;
    long frames = 0;
};

// Hands frame k's picture and sound to the encoder; false once the video has failed.
bool addVideoFrame(VideoRun& v, const Options& o, std::vector<int16_t>&& sound) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
    if (!v.file) {
        VideoSettings settings{.path = o.video,
                               .sourceWidth = width,
                               .sourceHeight = height,
                               .width = o.videoWidth,
                               .height = o.videoHeight,
                               .fps = o.fps,
                               .crf = int(o.crf),
                               .sampleRate = int(sampleRate)};
        std::string error;
        v.file = videoOpen(settings, error);
        if (!v.file) {
            complain(error);
            v.failed = true;
            return false;
        }
        // Frame 0 has no mix before it (its timer reads 0): a frame's length of silence.
        if (sound.empty()) sound.assign(size_t(std::lround(sampleRate / o.fps)) * 2, 0);
    }
    if (!videoAddSound(v.file, std::move(sound)) || !videoAddFrame(v.file, std::move(rgba))) {
        v.failed = true;
        return false;
    }
    ++v.frames;
    return true;
}

// Completes the file (reporting a failure) or, when it never opened, does nothing.
bool finishVideo(VideoRun& v, const Options& o) {
    if (!v.file) {
        if (interrupted)
            std::fprintf(stderr, "vantrel-render: stopped by %s; no video written\n",
                         endingSignalName(interrupted));
        return !v.failed;
    }
    std::string error;
    if (!videoFinish(v.file, error)) {
        complain(error);
        return false;
    }
    if (interrupted)
        std::fprintf(stderr, "vantrel-render: stopped by %s; %s holds the first %.3f s\n",
                     endingSignalName(interrupted), printableName(o.video).c_str(),
                     double(v.frames) / o.fps);
    return true;
}

std::string timeName(double t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", t);
    return buffer;
}

// Every file the run may write.
std::vector<std::string> outputsOf(const Options& o) {
    std::vector<std::string> paths;
    if (!o.wav.empty()) paths.push_back(o.wav);
    if (!o.video.empty()) paths.push_back(o.video);
    for (double t : o.shots) {
        paths.push_back(o.out + "/frame-" + timeName(t) + ".png");
        if (o.displayTextures) paths.push_back(o.out + "/display-" + timeName(t) + ".png");
    }
    return paths;
}

// The outputs can all be written and the WAV fits its format; the temporary files a killed run
// left are removed (and named).
bool checkOutputs(const Options& o, long lastFrame, std::string& error) {
    if (!o.out.empty() && !prepareOutputFolder(o.out, error)) return false;
    std::vector<std::string> stale;
    for (const std::string& path : outputsOf(o)) {
        if (!outputCheck(path, error)) return false;
        for (std::string& name : outputRemoveStale(path))
            stale.push_back(std::move(name));
    }
    if (!stale.empty()) {
        std::string names;
        for (const std::string& name : stale)
            names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "vantrel-render: removed %s, left by a run that was killed\n",
                     printableName(names).c_str());
    }
    const uint64_t frames = uint64_t(std::llround(lastFrame * 1000.0 / o.fps)) * sampleRate / 1000;
    if (!o.wav.empty() && wavFileBytes(frames) > wavLargestBytes) {
        error = o.wav + ": this run's sound (" + std::to_string(frames / sampleRate / 60) +
                " min) is over the 4 GiB a WAV file holds (" +
                std::to_string((wavLargestBytes - wavFileBytes(0)) / 4 / sampleRate / 60) + " min)";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    adoptProcessStart(argc, argv);
    Options o = parse(argc, argv);
    long lastFrame = 0;
    for (double t : o.shots)
        lastFrame = std::max(lastFrame, frameAt(t, o.fps));
    if (!o.keys.empty()) lastFrame = std::max(lastFrame, o.keys.rbegin()->first);
    // A video ends where --until says: its last frame is the one before T.
    if (o.until >= 0)
        lastFrame = std::max(lastFrame, frameAt(o.until, o.fps) - (o.video.empty() ? 0 : 1));
    std::string error;
    if (!checkOutputs(o, lastFrame, error)) {
        complain(error);
        return 1;
    }
    std::map<long, double> shotAt;
    for (double t : o.shots)
        shotAt[frameAt(t, o.fps)] = t;

    int own =
        takeOwnMusic("vantrel-render", o.paths, o.recursive, o.loop, !o.noLevel, false, o.order);
    if (own >= 0) return own;

    if (o.report > 0) gfxCheckVertices(true);
    // The first ending signal ends the run at the next frame; a second one ends the program at
    // once.
    catchEndingSignals(onEndingSignal);
    StartupMode mode{.headless = true,
                     .blackPause = false,
                     .offlineAudio = true,
                     .readTimer = startTimer,
                     .samples = o.samples,
                     .startAt = o.clockStart};
    int code = startUp(mode);
    if (code != 0) return code == -1 ? 255 : code;

    WavStream wav;
    if (!o.wav.empty() && !wavOpen(wav, o.wav, sampleRate, error)) {
        complain(error);
        freePlayerModel();
        return 1;
    }
    std::vector<int16_t> chunk;
    uint64_t mixedFrames = 0;
    run.keys = &o.keys;
    const KeySource script{nullptr, pressesThisFrame};
    bool ok = true;
    SilenceMeter silence;
    VideoRun video;
    long reportEvery = o.report > 0 ? std::max(1L, frameAt(o.report, o.fps)) : 0;
    ShotWriter* shots = shotAt.empty() ? nullptr : shotWriterStart();
    ProgressLine progress = startProgress();
    // Frames before the first one drawn are replayed; shots, keys and reports count from it.
    const long firstFrame = frameAt(o.start, o.fps);
    for (long k = 0; k <= firstFrame + lastFrame && !interrupted; ++k) {
        run.frame = k - firstFrame;
        showProgress(progress, double(k) / o.fps, double(firstFrame + lastFrame + 1) / o.fps, k,
                     o.video.empty() ? "vantrel-render" : o.video.c_str());
        uint64_t timerMs = uint64_t(std::llround(double(k) * 1000.0 / o.fps));
        // The music up to this frame's timer reading is mixed first; its syncs see the previous
        // frame's scene time, as they would on the mixing thread.
        uint64_t target = timerMs * sampleRate / 1000;
        chunk.resize((target - mixedFrames) * 2);
        if (target > mixedFrames) {
            modRenderOffline(chunk.data(), target - mixedFrames);
            if (o.report > 0) silence.add(chunk);
            if (wav.file && k >= firstFrame && !wavAdd(wav, chunk.data(), chunk.size())) break;
            mixedFrames = target;
        }
        if (k < firstFrame) {
            if (replayFrame(timerMs, script)) break;
            continue;
        }
        bool exiting = runFrame(timerMs, script);
        if (!o.video.empty() && !addVideoFrame(video, o, std::move(chunk))) break;
        auto shot = shotAt.find(run.frame);
        if (shot != shotAt.end()) {
            std::string name = timeName(shot->second);
            shotWriterAdd(shots, state.gfx.backBuffer, o.out + "/frame-" + name + ".png");
            if (o.displayTextures)
                shotWriterAdd(shots, state.gfx.displaySurface, o.out + "/display-" + name + ".png");
        }
        if (reportEvery && run.frame > 0 && run.frame % reportEvery == 0) {
            endProgress(progress);
            printReport(timerMs * 0.001, silence);
        }
        if (exiting) break;
    }
    endProgress(progress);
    if (shots) ok = shotWriterFinish(shots) && ok;
    ok = finishVideo(video, o) && ok;
    if (reportEvery) printReport(double(mixedFrames) / sampleRate, silence);
    if (wav.file && !wavFinish(wav, error)) {
        complain(error);
        ok = false;
    }
    freePlayerModel();
    if (!ok) return 1;
    return interrupted ? 128 + interrupted : 0;
}
