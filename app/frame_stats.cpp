/*
 * Averages frame rate and main-thread processor time over windows of at least a second: a call
 * counts one presented frame, and the call that finds 1000 ms gone prints the figures and opens
 * the next window at its own readings.
 */
#include "app/frame_stats.h"

#include <cstdio>
#include <ctime>

#include "platform/gfx/gfx.h"
#include "platform/modplayer/modplayer.h"

namespace {

double mainThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

} // namespace

std::string formatFrameStats(const FrameStatsLine& line) {
    char text[160];
    std::snprintf(
        text, sizeof text,
        "stats: %.1f fps, %d sample%s, main thread %.1f ms a frame, output latency %.1f ms",
        line.fps, line.samples, line.samples == 1 ? "" : "s", line.mainThreadMs,
        line.outputLatencyMs);
    return text;
}

void countFrameForStats(FrameStats& stats, double nowMs) {
    double cpuMs = mainThreadCpuMs();
    // The first frame only opens the window, so the count is of the intervals after it.
    if (stats.windowStartMs < 0) {
        stats = {nowMs, cpuMs, 0};
        return;
    }
    ++stats.frames;
    double elapsed = nowMs - stats.windowStartMs;
    if (elapsed < 1000.0) return;
    // Divided by the time really elapsed: 60 frames in 1005 ms give 59.7 fps.
    FrameStatsLine line{.fps = stats.frames * 1000.0 / elapsed,
                        .samples = gfxBackBufferSamples(),
                        .mainThreadMs = (cpuMs - stats.windowStartCpuMs) / stats.frames,
                        .outputLatencyMs = modOutputLatency() * 1000.0};
    std::fprintf(stderr, "%s\n", formatFrameStats(line).c_str());
    stats = {nowMs, cpuMs, 0};
}
