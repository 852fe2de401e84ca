#include "platform/modplayer/output_clock.h"

#include <algorithm>

namespace {

constexpr double settleFrom = 0.5;  // seconds after the first callback: the queue has filled
constexpr double settleUntil = 2.5; // and has been watched for two seconds
constexpr double driftWindow = 5.0; // seconds the slow mean averages over

int64_t nanosecondsOf(uint64_t frames, uint32_t rate) {
    return int64_t(double(frames) / rate * 1e9);
}

} // namespace

void outputClockStart(OutputClock& clock, uint32_t rate) {
    clock = OutputClock{};
    clock.rate = rate;
    clock.settledMean = -1;
}

void outputClockCallback(OutputClock& clock, int64_t nowNs, uint64_t mixedFrames) {
    if (!clock.started) {
        clock.started = true;
        clock.firstNs = nowNs;
        clock.playStartNs = nowNs - nanosecondsOf(mixedFrames, clock.rate);
    }
    double played = double(nowNs - clock.playStartNs) * 1e-9 * clock.rate;
    double raw = double(mixedFrames) - played;
    if (raw < 0) {
        clock.playStartNs = nowNs - nanosecondsOf(mixedFrames, clock.rate);
        raw = 0;
    }
    const double since = double(nowNs - clock.firstNs) * 1e-9;
    // Each callback weighs by the audio mixed since the one before, not by the wall time, so
    // that a stall does not weigh more than a callback on time.
    const double step = double(mixedFrames - clock.lastMixed) / clock.rate;
    clock.lastMixed = mixedFrames;
    if (since < settleUntil) {
        if (since >= settleFrom) {
            clock.settledSum += raw;
            ++clock.settledCount;
        }
        clock.queued = raw;
        return;
    }
    if (clock.settledMean < 0) {
        clock.settledMean = clock.settledCount > 0 ? clock.settledSum / clock.settledCount : raw;
        clock.slowMean = clock.settledMean;
    }
    clock.slowMean += (raw - clock.slowMean) * std::min(1.0, step / driftWindow);
    clock.queued = std::max(0.0, raw - (clock.slowMean - clock.settledMean));
}
