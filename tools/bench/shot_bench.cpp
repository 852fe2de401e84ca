// The main thread's cost of a PNG shot of the back buffer: png_shot_sync_ms, read back, encoded
// and written on the main thread; png_shot_main_ms, read back and queued to the shot writer,
// which encodes and writes it on its own thread; png_shot_to_sync, the second over the first.
// Each is the median of shots a few frames apart, the frame's own work done before the clock
// starts.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "platform/gfx/gfx.h"
#include "platform/png/png.h"
#include "scene/state.h"
#include "tools/bench/bench.h"
#include "tools/render/shot_writer.h"

namespace {} // namespace

void benchShots(uint64_t startMs) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const KeySource keys{nullptr, benchNoPresses};
    long frame = 0;
    auto runFrames = [&](int count) {
        for (int i = 0; i < count; ++i, ++frame)
            runFrame(startMs + uint64_t(frame * 1000 / 60), keys);
        gfxFinish();
    };
    constexpr int shots = 7, framesApart = 8;
    std::vector<double> syncMs, queuedMs;
    ShotWriter* writer = shotWriterStart();
    bool ok = true;
    for (int i = 0; i < shots; ++i) {
        std::string path = (folder / ("shot-" + std::to_string(i) + ".png")).string();
        runFrames(framesApart);
        double t0 = benchNowMs();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
        std::string error;
        ok = pngWriteRgba(path, rgba.data(), uint32_t(width), uint32_t(height), error) && ok;
        syncMs.push_back(benchNowMs() - t0);

        runFrames(framesApart);
        double t1 = benchNowMs();
        shotWriterAdd(writer, state.gfx.backBuffer, path);
        queuedMs.push_back(benchNowMs() - t1);
    }
    ok = shotWriterFinish(writer) && ok;
    fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "vantrel-bench: the shots could not be written in %s\n",
                     folder.c_str());
        return;
    }
    benchReport("png_shot_sync_ms", benchMedian(syncMs));
    benchReport("png_shot_main_ms", benchMedian(queuedMs));
    benchReport("png_shot_to_sync", benchMedian(queuedMs) / benchMedian(syncMs));
}
