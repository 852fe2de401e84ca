// vantrel-render: runs the intro's real frame pipeline headless at a fixed frame rate, with the
// music mixed offline in step, and writes pictures and sound.
//
//   vantrel-render --out DIR [--fps N] [--until T] [--shot T]... [--key T:KEY]... [--display]
//                  [--wav FILE] [--report T]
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
#include "scene/state.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "platform/png/png.h"
#include "platform/window/window.h"
#include "tools/render/wav.h"

namespace {

constexpr uint32_t sampleRate = 44100;

struct Options {
    std::string out;
    double fps = 60;
    double until = -1;
    std::vector<double> shots;
    std::multimap<long, int> keys; // frame -> key code
    bool display = false;
    std::string wav;
    double report = 0;
};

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

uint32_t startTimer() { return 0; }

int keyCode(const std::string& name) {
    if (name == "left") return keyLeft;
    if (name == "right") return keyRight;
    if (name == "up") return keyUp;
    if (name == "down") return keyDown;
    if (name == "escape") return keyEscape;
    return -1;
}

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "vantrel-render: %s\nusage: vantrel-render --out DIR [--fps N] [--until T] "
                 "[--shot T]... [--key T:KEY]... [--display] [--wav FILE] [--report T]\n",
                 problem);
    std::exit(2);
}

double parseTime(const char* text) {
    char* end = nullptr;
    double t = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(t >= 0)) usage("a time must be a number of seconds >= 0");
    return t;
}

long frameAt(double t, double fps) { return std::lround(t * fps); }

Options parse(int argc, char** argv) {
    Options o;
    std::vector<std::pair<double, int>> keys;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--out") o.out = value();
        else if (a == "--fps") {
            o.fps = parseTime(value());
            if (o.fps <= 0) usage("--fps must be positive");
        } else if (a == "--until") o.until = parseTime(value());
        else if (a == "--shot") o.shots.push_back(parseTime(value()));
        else if (a == "--key") {
            std::string k = value();
            size_t colon = k.find(':');
            if (colon == std::string::npos) usage("--key takes T:KEY");
            int code = keyCode(k.substr(colon + 1));
            if (code < 0) usage("a key is one of left, right, up, down, escape");
            keys.push_back({parseTime(k.substr(0, colon).c_str()), code});
        } else if (a == "--display") o.display = true;
        else if (a == "--wav") o.wav = value();
        else if (a == "--report") {
            o.report = parseTime(value());
            if (o.report <= 0) usage("--report must be positive");
        }
        else usage(("unknown argument " + a).c_str());
    }
    if (o.out.empty()) usage("--out DIR is required");
    for (auto& [t, code] : keys) o.keys.insert({frameAt(t, o.fps), code});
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
    std::error_code created;
    std::filesystem::create_directories(o.out, created);
    if (created) usage("cannot create the output directory");

    long lastFrame = 0;
    for (double t : o.shots) lastFrame = std::max(lastFrame, frameAt(t, o.fps));
    if (!o.keys.empty()) lastFrame = std::max(lastFrame, o.keys.rbegin()->first);
    if (o.until >= 0) lastFrame = std::max(lastFrame, frameAt(o.until, o.fps));
    std::map<long, double> shotAt;
    for (double t : o.shots) shotAt[frameAt(t, o.fps)] = t;

    if (o.report > 0) gfxCheckVertices(true);
    StartupMode mode{.headless = true, .blackPause = false, .offlineAudio = true,
                     .readTimer = startTimer};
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
    for (long k = 0; k <= lastFrame; ++k) {
        run.frame = k;
        uint32_t timerMs = uint32_t(std::llround(double(k) * 1000.0 / o.fps));
        // The music up to this frame's timer reading is mixed first; its syncs see the previous
        // frame's scene time, as they would on the mixing thread.
        uint64_t target = uint64_t(timerMs) * sampleRate / 1000;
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
        if (reportEvery && k > 0 && k % reportEvery == 0) printReport(timerMs * 0.001, silence);
        if (exiting) break;
    }
    if (reportEvery) printReport(double(mixedFrames) / sampleRate, silence);
    if (!o.wav.empty() && !writeWav(o.wav, audio, sampleRate)) {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", o.wav.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
