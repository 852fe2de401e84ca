// The cost of vantrel-render --video: render_fps, frames per second with the music mixed as a
// render without pictures written does; video_fps, the same frames also read back and encoded
// into an mp4 (to its end); video_to_render, how many times the first the second takes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"
#include "scene/state.h"
#include "tools/bench/bench.h"
#include "tools/render/video.h"

namespace {

constexpr uint64_t rate = 44100, fps = 60;

} // namespace

void benchVideo(int frames, uint64_t startMs) {
    const KeySource keys{nullptr, benchNoPresses};
    uint64_t mixed = startMs * rate / 1000;
    std::vector<int16_t> sound;
    // Frame k after startMs: its mix first, then the frame, as vantrel-render runs them.
    auto runMixedFrame = [&](long k) {
        uint64_t timerMs = startMs + uint64_t(k) * 1000 / fps;
        uint64_t target = timerMs * rate / 1000;
        sound.resize((target - mixed) * 2);
        if (target > mixed) modRenderOffline(sound.data(), target - mixed);
        mixed = target;
        runFrame(timerMs, keys);
    };

    double t0 = benchNowMs();
    for (long k = 0; k < frames; ++k)
        runMixedFrame(k);
    gfxFinish();
    double renderMs = benchNowMs() - t0;

    std::string path = (std::filesystem::temp_directory_path() /
                        ("vantrel-bench-" + std::to_string(getpid()) + ".mp4"))
                           .string();
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
    std::string error;
    VideoFile* video = videoOpen(VideoSettings{.path = path,
                                               .sourceWidth = width,
                                               .sourceHeight = height,
                                               .fps = double(fps),
                                               .sampleRate = int(rate)},
                                 error);
    if (!video) {
        std::fprintf(stderr, "vantrel-bench: %s\n", error.c_str());
        return;
    }
    double t1 = benchNowMs();
    bool ok = true;
    for (long k = frames; k < 2L * frames && ok; ++k) {
        runMixedFrame(k);
        gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
        ok = videoAddSound(video, std::move(sound)) && videoAddFrame(video, std::move(rgba));
    }
    ok = videoFinish(video, error) && ok;
    double videoMs = benchNowMs() - t1;
    std::filesystem::remove(path);
    if (!ok) {
        std::fprintf(stderr, "vantrel-bench: %s\n", error.c_str());
        return;
    }
    benchReport("render_fps", frames * 1000.0 / renderMs);
    benchReport("video_fps", frames * 1000.0 / videoMs);
    benchReport("video_to_render", videoMs / renderMs);
}
