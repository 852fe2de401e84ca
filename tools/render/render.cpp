// vantrel-render: runs the intro's real frame pipeline headless at a fixed frame rate, with the
// music mixed offline in step, and writes pictures and sound.
//
//   vantrel-render [--out DIR] [OPTION]... (render_options.cpp lists them all)
//
// Frame k runs with the timer reading round(k x 1000 / fps) ms. A shot at time T is frame
// round(T x fps): DIR/frame-T.png (the back buffer) and, with --display-textures, DIR/display-T.png
// (the display texture after that frame's stage A), T with three decimals. --key T:KEY presses KEY
// (render_options.cpp names the keys) at frame round(T x fps), once for each --key. The run ends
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
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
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

// Past two rasterizer threads a frame gains little on llvmpipe: a video's parts get two each.
constexpr int rasterizerThreadsThatPay = 2;
constexpr int mostParts = 64;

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

// The cores there are over the rasterizer threads each part gets.
long partsThatPay() {
    const char* set = std::getenv("LP_NUM_THREADS");
    const long threads = set && std::atol(set) > 0 ? std::atol(set) : rasterizerThreadsThatPay;
    return std::clamp(long(std::thread::hardware_concurrency()) / threads, 1L, long(mostParts));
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
    const bool partsAllowed =
        o.shots.empty() && o.keyTimes.empty() && o.report == 0 && o.clockStart == 0;
    if (!o.videoParts.empty() && (!o.video.empty() || o.jobs > 1)) {
        printCommandError(line, "--video-part takes no --video or --jobs");
        std::exit(2);
    }
    if (o.jobs > 1 && o.video.empty()) {
        printCommandError(line, "--jobs needs --video FILE");
        std::exit(2);
    }
    if (o.jobs > 1 && !partsAllowed) {
        printCommandError(line, "--jobs takes no --shot, --key, --report or --clock-start");
        std::exit(2);
    }
    if (o.jobs == 0) o.jobs = !o.video.empty() && partsAllowed ? partsThatPay() : 1;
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

// The processes rendering a video's parts, for the handler to hand a signal on to them, and the
// files they write, named before they start, for it to remove after a second one.
ChildProcess partProcesses[mostParts];
volatile sig_atomic_t partProcessCount = 0;
std::vector<std::string> partFiles; // the parts' folder last

void onEndingSignal(int signal) {
    // Each part ends as this program does: the first signal completes it, the second removes it.
    for (int i = 0; i < partProcessCount; ++i)
        signalProcess(partProcesses[i], signal);
    if (interrupted) {
        for (int i = 0; i < partProcessCount; ++i)
            waitProcess(partProcesses[i]);
        for (const std::string& file : partFiles)
            std::remove(file.c_str());
        outputRemoveAllNow();
        _exit(128 + signal);
    }
    interrupted = signal;
}

// The video of the run, or one of its parts: opened at the first frame, when the picture's size
// is known.
struct VideoRun {
    std::string part; // the part's file; empty for the video
    VideoFile* file = nullptr;
    bool failed = false;
    long frames = 0;
};

// Opens the video for pictures of width x height at the first frame, whose sound it makes a
// frame's length of silence (frame 0 has no mix before it: its timer reads 0); false once the
// video has failed.
bool openVideo(VideoRun& v, const Options& o, int width, int height, std::vector<int16_t>& sound) {
    if (v.file || v.failed) return !v.failed;
    VideoSettings settings{.path = v.part.empty() ? o.video : v.part,
                           .sourceWidth = width,
                           .sourceHeight = height,
                           .width = o.videoWidth,
                           .height = o.videoHeight,
                           .fps = o.fps,
                           .crf = int(o.crf),
                           .sampleRate = int(sampleRate),
                           .part = !v.part.empty()};
    std::string error;
    v.file = videoOpen(settings, error);
    if (!v.file) {
        complain(error);
        v.failed = true;
        return false;
    }
    if (sound.empty()) sound.assign(size_t(std::lround(sampleRate / o.fps)) * 2, 0);
    return true;
}

// Hands frame k's picture and sound to the encoder; false once the video has failed.
bool addVideoFrame(VideoRun& v, const Options& o, std::vector<int16_t>&& sound) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
    if (!openVideo(v, o, width, height, sound) || !videoAddSound(v.file, std::move(sound)) ||
        !videoAddFrame(v.file, std::move(rgba))) {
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

// --jobs N: the video's frames in short parts, drawn by N processes of this program in turn
// (process j draws parts j, j + N, ...), each replaying the show between its parts and keeping
// its pictures raw alone. This process replays every frame meanwhile for the sound, then
// hands the video's encoder the parts' pictures in order with each frame's sound, as one process
// would hand it the frames it drew, each part as soon as it is there.
struct PartRun {
    std::filesystem::path folder;
    int processes = 0;
    std::vector<long> firstFrames, ends;      // of each part, in the video
    std::vector<std::vector<int16_t>> sounds; // each frame's, as the mix gave it
    std::vector<VideoPartReader*> readers;    // each part's, from its opening to its end
    ProgressLine* progress = nullptr;         // how far the video is, as its frames are encoded
    long firstFrame = 0, frames = 0;          // of the show, of the video
};

// Parts read at once, each on a thread of its own, so that the reading keeps ahead of the
// video's encoder.
constexpr size_t partsReadAtOnce = 4;

// A part's frames: a quarter of a second at 60 frames a second, so that the video's encoder,
// which takes the parts in order, has little to wait for before the first and little left to
// encode after the last, and a part's own costs (its encoder, its file) stay small beside its
// drawing.
constexpr long partFrames = 15;

std::string exactNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string partName(const PartRun& r, size_t i) {
    return (r.folder / ("part-" + std::to_string(i) + ".nut")).string();
}

std::string logName(const PartRun& r, int process) {
    return (r.folder / ("process-" + std::to_string(process) + ".log")).string();
}

// The command line of process j.
std::vector<std::string> partArguments(const PartRun& r, const Options& o,
                                       const std::string& program, long first, int j) {
    std::vector<std::string> args = {program,
                                     "--start",
                                     exactNumber(double(first) / o.fps),
                                     "--fps",
                                     exactNumber(o.fps),
                                     "--samples",
                                     std::to_string(o.samples)};
    if (o.smoothEdges) args.push_back("--smooth-edges");
    for (size_t i = size_t(j); i < r.firstFrames.size(); i += size_t(r.processes))
        args.insert(args.end(),
                    {"--video-part", std::to_string(r.firstFrames[i]) + ":" +
                                         std::to_string(r.ends[i]) + ":" + partName(r, i)});
    if (o.videoWidth > 0)
        args.insert(args.end(),
                    {"--size", std::to_string(o.videoWidth) + "x" + std::to_string(o.videoHeight)});
    if (o.recursive) args.push_back("--recursive");
    if (o.loop) args.push_back("--loop");
    if (o.noLevel) args.push_back("--no-level");
    args.insert(args.end(), o.paths.begin(), o.paths.end());
    return args;
}

// Shares the video's frames out into parts and starts the processes that draw them, each with its
// messages in a log beside the parts.
bool startParts(PartRun& r, const Options& o, long first, long frames, std::string& error) {
    std::error_code failed;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && r.folder.empty() && !failed; ++attempt) {
        std::filesystem::path folder = temporary / ("vantrel-parts-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder, failed)) r.folder = folder;
    }
    if (r.folder.empty()) {
        error = (temporary / "vantrel-parts-").string() +
                "*: cannot create the folder for the video's parts (" + failed.message() + ")";
        return false;
    }
    r.firstFrame = first;
    r.frames = frames;
    // The processes' first parts grow from a share of a part to a whole one, so that parts
    // drawn at one pace are done one after another in their order, each as the encoder is ready
    // for it, rather than a round of them at once.
    const long processes = std::min<long>(o.jobs, mostParts);
    for (long i = 0, end = 0; end < frames; ++i) {
        const long length =
            i < processes ? std::max(1L, partFrames * (i + 1) / processes) : partFrames;
        r.firstFrames.push_back(end);
        end = std::min(frames, end + length);
        r.ends.push_back(end);
        partFiles.push_back(partName(r, size_t(i)));
    }
    r.readers.assign(r.firstFrames.size(), nullptr);
    r.processes = int(std::min<long>(processes, long(r.firstFrames.size())));
    for (int j = 0; j < r.processes; ++j)
        partFiles.push_back(logName(r, j));
    partFiles.push_back(r.folder.string());
    const std::string program = ownProgramPath();
    // The rasterizer's threads that pay for each process, unless the caller chose.
    setEnvironmentDefault("LP_NUM_THREADS", std::to_string(rasterizerThreadsThatPay));
    for (int j = 0; j < r.processes; ++j) {
        ChildProcess child;
        if (!startProcess(partArguments(r, o, program, first, j), logName(r, j), child, error))
            return false;
        partProcesses[j] = child;
        partProcessCount = j + 1;
    }
    return true;
}

// What a process wrote to its errors, indented under a message.
std::string partLog(const PartRun& r, int process) {
    std::string said;
    if (FILE* log = std::fopen(logName(r, process).c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, log))
            said += "\n  " + std::string(line, strcspn(line, "\n"));
        std::fclose(log);
    }
    return said;
}

// Opens the parts from i on, as many as are read at once, that are there and not yet open. One
// that cannot be read is left for its turn, which reports it.
void openReadyParts(PartRun& r, size_t i) {
    for (size_t k = i; k < std::min(i + partsReadAtOnce, r.readers.size()); ++k) {
        std::error_code none;
        std::string ignored;
        if (!r.readers[k] && std::filesystem::exists(partName(r, k), none))
            r.readers[k] = videoPartOpen(partName(r, k), ignored);
    }
}

void closePart(PartRun& r, size_t i) {
    if (r.readers[i]) videoPartClose(r.readers[i]);
    r.readers[i] = nullptr;
}

// Hands the video part i's pictures, each with its frame's sound; false when the part cannot be
// read (reported). A failure of the video's is left in v.failed, for finishVideo to report.
bool addPartFrames(PartRun& r, VideoRun& v, const Options& o, size_t i) {
    std::string error;
    VideoPartReader* part = r.readers[i] ? r.readers[i] : videoPartOpen(partName(r, i), error);
    if (!part) {
        complain(error);
        return false;
    }
    r.readers[i] = part;
    int width = 0, height = 0;
    videoPartSize(part, width, height);
    int read = 0;
    while (size_t(v.frames) < r.sounds.size() && (read = videoPartNext(part, error)) > 0) {
        openReadyParts(r, i + 1);
        std::vector<int16_t>& sound = r.sounds[size_t(v.frames)];
        if (!openVideo(v, o, width, height, sound)) break;
        if (!videoAddSound(v.file, std::move(sound)) || !videoAddPartPicture(v.file, part)) {
            v.failed = true;
            break;
        }
        ++v.frames;
        showProgress(*r.progress, double(r.firstFrame + v.frames) / o.fps,
                     double(r.firstFrame + r.frames) / o.fps, v.frames, o.video.c_str());
    }
    closePart(r, i);
    if (read < 0) complain(error);
    return read >= 0;
}

// Ends the processes started and removes the parts' folder, after a failure to start them all.
void abandonParts(PartRun& r) {
    for (int j = 0; j < partProcessCount; ++j)
        signalProcess(partProcesses[j], SIGTERM);
    for (int j = 0; j < partProcessCount; ++j)
        waitProcess(partProcesses[j]);
    partProcessCount = 0;
    std::error_code ignored;
    if (!r.folder.empty()) std::filesystem::remove_all(r.folder, ignored);
}

// Waits for the parts in order and hands the video their pictures: after an ending signal,
// those up to the first part it cut. Completes the video and removes the parts' folder; false
// after a failure, reported.
bool finishParts(PartRun& r, VideoRun& v, const Options& o) {
    constexpr int running = -2;
    std::vector<int> codes(size_t(partProcessCount), running);
    bool partFailed = false, cut = false;
    for (size_t i = 0; i < r.firstFrames.size() && !partFailed && !cut && !v.failed; ++i) {
        const int j = int(i % size_t(r.processes));
        if (j >= partProcessCount) break; // not started
        // A part is there once its process has completed it and renamed it to its name.
        std::error_code none;
        bool there = false;
        while (!(there = std::filesystem::exists(partName(r, i), none)) && codes[j] == running) {
            openReadyParts(r, i + 1);
            if (!processEnded(partProcesses[j], codes[j]))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (there) {
            partFailed = !addPartFrames(r, v, o, i);
            cut = v.frames != r.ends[i]; // ended early by a signal
            // Raw pictures take room: a minute of them over 4 GB.
            std::filesystem::remove(partName(r, i), none);
        } else if (interrupted && codes[j] > 128) {
            cut = true;
        } else {
            std::fprintf(stderr, "vantrel-render: the process drawing part %zu of %s failed%s\n",
                         i + 1, printableName(o.video).c_str(), partLog(r, j).c_str());
            partFailed = true;
        }
    }
    for (size_t i = 0; i < r.readers.size(); ++i)
        closePart(r, i);
    // Parts this process no longer takes would keep the processes drawing them waiting for room.
    if ((partFailed || v.failed) && !interrupted)
        for (int j = 0; j < partProcessCount; ++j)
            if (codes[size_t(j)] == running) signalProcess(partProcesses[j], SIGTERM);
    for (int j = 0; j < partProcessCount; ++j)
        if (codes[size_t(j)] == running) waitProcess(partProcesses[j]);
    partProcessCount = 0;
    endProgress(*r.progress);
    bool ok = !partFailed;
    if (ok) {
        ok = finishVideo(v, o);
    } else if (v.file) {
        videoAbort(v.file);
    }
    v.file = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(r.folder, ignored);
    return ok;
}

// A part's pictures are kept raw, a megabyte and more each: a process begins its part `part` only
// once the video has taken its part before the last (and removed it), so that the parts waiting
// for the video's encoder are never more than two of each process. False when the process
// taking them has ended (reported) or an ending signal came.
bool waitForRoom(const Options& o, size_t part) {
    std::error_code none;
    while (part >= 2 && std::filesystem::exists(o.videoParts[part - 2].path, none)) {
        if (interrupted) return false;
        if (parentProcessEnded()) {
            complain("the process taking the video's parts has ended");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    for (const RenderOptions::VideoPart& part : o.videoParts)
        paths.push_back(part.path);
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
    if (!o.videoParts.empty()) lastFrame = std::max(lastFrame, o.videoParts.back().end - 1);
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
    // A video in parts is drawn by the parts' processes, this one replays every frame for the
    // sound (an ending signal stops it too: the parts' frames past it have no sound). They start
    // first, as their start-up is what the video waits for.
    const long firstFrame = frameAt(o.start, o.fps);
    PartRun parts;
    const bool inParts = o.jobs > 1;
    if (inParts && !startParts(parts, o, firstFrame, lastFrame + 1, error)) {
        complain(error);
        abandonParts(parts);
        return 1;
    }
    if (!o.videoParts.empty()) parentProcessEnded(); // from now on, it says
    StartupMode mode{.headless = true,
                     .blackPause = false,
                     .offlineAudio = true,
                     .readTimer = startTimer,
                     .samples = o.samples,
                     .startAt = o.clockStart};
    int code = startUp(mode);
    if (code != 0) {
        abandonParts(parts);
        return code == -1 ? 255 : code;
    }
    gfxSetEdgeSmoothing(o.smoothEdges);

    WavStream wav;
    if (!o.wav.empty() && !wavOpen(wav, o.wav, sampleRate, error)) {
        complain(error);
        abandonParts(parts);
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
    parts.progress = &progress;
    // Frames before the first one drawn are replayed; shots, keys and reports count from it.
    size_t nextPart = 0; // of o.videoParts: the one drawn now or next
    for (long k = 0; k <= firstFrame + lastFrame && !interrupted; ++k) {
        run.frame = k - firstFrame;
        if (!inParts)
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
        const bool drawn = o.videoParts.empty() || run.frame >= o.videoParts[nextPart].first;
        if (k < firstFrame || inParts || !drawn) {
            if (k >= firstFrame) parts.sounds.push_back(chunk);
            if (replayFrame(timerMs, script)) break;
            continue;
        }
        if (!o.videoParts.empty() && run.frame == o.videoParts[nextPart].first &&
            !waitForRoom(o, nextPart)) {
            ok = interrupted != 0;
            break;
        }
        bool exiting = runFrame(timerMs, script);
        if (!o.videoParts.empty()) {
            video.part = o.videoParts[nextPart].path;
            if (!addVideoFrame(video, o, std::move(chunk))) break;
            if (run.frame + 1 == o.videoParts[nextPart].end) {
                ok = finishVideo(video, o) && ok;
                video = VideoRun{};
                ++nextPart;
            }
        }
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
    ok = (inParts ? finishParts(parts, video, o) : finishVideo(video, o)) && ok;
    if (reportEvery) printReport(double(mixedFrames) / sampleRate, silence);
    if (wav.file && !wavFinish(wav, error)) {
        complain(error);
        ok = false;
    }
    freePlayerModel();
    if (!ok) return 1;
    return interrupted ? 128 + interrupted : 0;
}
