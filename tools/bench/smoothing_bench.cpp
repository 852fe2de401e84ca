// One sample per pixel with its edges smoothed, beside four: how close the pictures come
// (brightness PSNR against the four-sample frame of the same scene time, over frames a few
// seconds apart, with plain one sample beside it) and what the smoothed frames cost against the
// four-sample floor, in rounds of each in turns.
#include <algorithm>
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

// Brightness as the smoothing shader reckons it, from 8-bit channels.
float brightness(const uint8_t* rgba) {
    return 0.299f * (float(rgba[0]) / 255.0f) + 0.587f * (float(rgba[1]) / 255.0f) +
           0.114f * (float(rgba[2]) / 255.0f);
}

// The pattern the edge smoothing finds at pixel (x, y) of a picture (edge_smoothing.cpp, the same
// tests in the same order), or -1 where it keeps the pixel; `centre` and `across` are the
// brightness of the pixel and of the neighbours of the other colour it would take a share of.
int smoothingPattern(const std::vector<uint8_t>& rgba, int width, int height, int x, int y,
                     float& centre, float& across) {
    if (x < 1 || y < 1 || x >= width - 1 || y >= height - 1) return -1;
    // North, west, east, south, then north-west, north-east, south-west, south-east.
    constexpr int dx[8] = {0, -1, 1, 0, -1, 1, -1, 1}, dy[8] = {-1, 0, 0, 1, -1, -1, 1, 1};
    float around[8];
    for (int i = 0; i < 8; ++i)
        around[i] = brightness(&rgba[(size_t(y + dy[i]) * size_t(width) + size_t(x + dx[i])) * 4]);
    centre = brightness(&rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    float lo = centre, hi = centre;
    for (int i = 0; i < 4; ++i) {
        lo = std::min(lo, around[i]);
        hi = std::max(hi, around[i]);
    }
    const float contrast = hi - lo;
    float spread = std::min(centre - lo, hi - centre);
    for (int i = 0; i < 4; ++i)
        spread = std::max(spread, std::min(around[i] - lo, hi - around[i]));
    if (contrast < 0.0625f || spread > 0.2f * contrast) return -1;
    const float middle = 0.5f * (lo + hi);
    const bool high = centre > middle;
    int pattern = 0;
    float sides = 0, diagonals = 0, sideSum = 0, diagonalSum = 0;
    for (int i = 0; i < 8; ++i) {
        if ((around[i] > middle) == high) continue;
        pattern |= 1 << i;
        (i < 4 ? sides : diagonals) += 1;
        (i < 4 ? sideSum : diagonalSum) += around[i];
    }
    if (sides + diagonals == 0) return -1;
    across = sides > 0 ? sideSum / sides : diagonalSum / diagonals;
    return pattern;
}

} // namespace

void benchFitSmoothingShares() {
    // Least squares per pattern: the share s that makes centre + s (across - centre) closest to
    // the four-sample frame's brightness t is the sum of (t - centre)(across - centre) over the
    // sum of (across - centre) squared. Patterns seen fewer than 20 times keep their colour.
    std::vector<double> towardFour(256, 0.0), towardOther(256, 0.0), seen(256, 0.0);
    uint64_t timerMs = 0;
    for (uint64_t atMs :
         {8000, 12000, 16000, 20000, 24000, 28000, 32000, 36000, 50000, 70000, 90000, 120000}) {
        for (; timerMs < atMs; timerMs += 1000 / 60)
            replayFrame(timerMs, keys);
        const std::vector<uint8_t> four = frameAt(timerMs, 4, false);
        const std::vector<uint8_t> one = frameAt(timerMs, 1, false);
        const int width = int(gfxSurfaceDesc(state.gfx.backBuffer).width);
        const int height = int(one.size() / 4) / width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float centre = 0, across = 0;
                const int p = smoothingPattern(one, width, height, x, y, centre, across);
                if (p < 0) continue;
                const float truth = brightness(&four[(size_t(y) * size_t(width) + size_t(x)) * 4]);
                towardFour[p] += double(truth - centre) * double(across - centre);
                towardOther[p] += double(across - centre) * double(across - centre);
                seen[p] += 1;
            }
    }
    gfxSetBackBufferSamples(4);
    std::printf("const float patternShares[256] = float[256](\n   ");
    for (int p = 0; p < 256; ++p) {
        double share = seen[p] >= 20 && towardOther[p] > 0
                           ? std::clamp(towardFour[p] / towardOther[p], 0.0, 1.0)
                           : 0.0;
        std::printf(" %.3f%s", share, p == 255 ? ");\n" : p % 12 == 11 ? ",\n   " : ",");
    }
}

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
    std::vector<double> smoothedMs, smoothedCpuMs, costMs, costCpuMs, ratios, cpuRatios;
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
        costCpuMs.push_back(smoothedCpu - plainCpu);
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
    // The pass's work on all threads: with many rasterizer threads the wall time hides most of it.
    benchReport("smoothing_cost_cpu_ms", benchMedian(costCpuMs));
    benchReport("smoothed_to_floor", benchMedian(ratios));
    benchReport("smoothed_cpu_to_floor", benchMedian(cpuRatios));
}
