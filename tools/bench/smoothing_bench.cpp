// One sample per pixel with its edges smoothed, beside four: how close the pictures come
// (brightness PSNR against the four-sample frame of the same scene time, over frames a few
// seconds apart, with plain one sample beside it) and what the smoothed frames cost against the
// four-sample floor, in rounds of each in turns.
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"
#include "tools/bench/bench.h"

namespace {

const KeySource keys{nullptr, benchNoPresses};

// The frame at the timer reading with the samples and smoothing given, read back. A frame drawn
// again at the same reading has a frame delta of 0 and so shows the same scene.
std::vector<uint8_t> frameAt(uint64_t timerMs, int samples, bool smoothing) {
    gfxSetBackBufferSamples(samples);
    gfxSetEdgeSmoothing(smoothing);
    runFrame(timerMs, keys);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gfxReadTarget(state.gfx.backBuffer, rgba, width, height);
    return rgba;
}

// Sum of squared differences of BT.601 brightness, in 8-bit steps.
double brightnessSquares(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double squares = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        double d =
            0.299 * (a[i] - b[i]) + 0.587 * (a[i + 1] - b[i + 1]) + 0.114 * (a[i + 2] - b[i + 2]);
        squares += d * d;
    }
    return squares;
}

double psnr(double squares, double pixels) {
    return 10 * std::log10(255.0 * 255.0 * pixels / squares);
}

} // namespace

void benchSmoothing(int frames, uint64_t startMs) {
    // Pictures: every 4 s of the show over 32 s; the frames between are replayed, not drawn.
    constexpr int pictures = 8;
    constexpr uint64_t apartMs = 4000;
    double smoothedSquares = 0, plainSquares = 0, pixels = 0;
    uint64_t timerMs = startMs;
    for (int i = 0; i < pictures; ++i) {
        for (uint64_t end = timerMs + apartMs; timerMs < end; timerMs += 1000 / 60)
            replayFrame(timerMs, keys);
        const std::vector<uint8_t> four = frameAt(timerMs, 4, false);
        smoothedSquares += brightnessSquares(four, frameAt(timerMs, 1, true));
        plainSquares += brightnessSquares(four, frameAt(timerMs, 1, false));
        pixels += double(four.size() / 4);
    }

    // Cost: rounds of smoothed frames, plain one-sample frames and the four-sample floor.
    constexpr int rounds = 7;
    const int perRound = frames / rounds > 1 ? frames / rounds : 1;
    std::vector<double> smoothedMs, smoothedCpuMs, costMs, ratios, cpuRatios;
    long frame = 0;
    auto timed = [&](int samples, bool smoothing, bool floor, double& cpuMs) {
        gfxSetBackBufferSamples(samples);
        gfxSetEdgeSmoothing(smoothing);
        for (int i = 0; i < 2; ++i, ++frame) // settle after the change
            floor ? benchFloorFrame() : (void)runFrame(timerMs + uint64_t(frame * 1000 / 60), keys);
        gfxFinish();
        double t0 = benchNowMs(), c0 = benchProcessCpuMs();
        for (int i = 0; i < perRound; ++i, ++frame)
            floor ? benchFloorFrame() : (void)runFrame(timerMs + uint64_t(frame * 1000 / 60), keys);
        gfxFinish();
        cpuMs = (benchProcessCpuMs() - c0) / perRound;
        return (benchNowMs() - t0) / perRound;
    };
    for (int round = 0; round < rounds; ++round) {
        double smoothedCpu = 0, plainCpu = 0, floorCpu = 0;
        double smoothed = timed(1, true, false, smoothedCpu);
        double plain = timed(1, false, false, plainCpu);
        double floor = timed(4, false, true, floorCpu);
        smoothedMs.push_back(smoothed);
        smoothedCpuMs.push_back(smoothedCpu);
        costMs.push_back(smoothed - plain);
        ratios.push_back(smoothed / floor);
        cpuRatios.push_back(smoothedCpu / floorCpu);
    }
    gfxSetEdgeSmoothing(false);
    gfxSetBackBufferSamples(4);

    benchReport("smoothed_psnr_db", psnr(smoothedSquares, pixels));
    benchReport("one_sample_psnr_db", psnr(plainSquares, pixels));
    benchReport("smoothed_frame_ms", benchMedian(smoothedMs));
    benchReport("smoothed_frame_cpu_ms", benchMedian(smoothedCpuMs));
    benchReport("smoothing_cost_ms", benchMedian(costMs));
    benchReport("smoothed_to_floor", benchMedian(ratios));
    benchReport("smoothed_cpu_to_floor", benchMedian(cpuRatios));
}
