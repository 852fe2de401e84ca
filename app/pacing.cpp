#include "app/pacing.h"

namespace {

// Frames measured before deciding. A present that waits for the retrace never comes faster than
// the display refreshes: frames faster than this share of the period (the rest for a timer
// that counts whole milliseconds and a refresh rate rounded to whole hertz) mean that it does not
// wait, however little faster they come.
constexpr int measuredFrames = 30;
constexpr double unsyncedShare = 0.97;

} // namespace

FramePacer startPacer(int refreshHz) {
    return FramePacer{.periodMs = 1000.0 / (refreshHz > 0 ? refreshHz : 60),
                      .windowStart = 0,
                      .windowFrames = 0,
                      .capped = false,
                      .nextFrameMs = 0.0};
}

uint32_t paceFrame(FramePacer& pacer, uint64_t nowMs) {
    double now = double(nowMs);
    if (!pacer.capped) {
        if (pacer.windowFrames == 0) pacer.windowStart = nowMs;
        if (++pacer.windowFrames <= measuredFrames) return 0;
        double average = double(nowMs - pacer.windowStart) / measuredFrames;
        pacer.windowFrames = 0;
        if (average >= unsyncedShare * pacer.periodMs) return 0;
        pacer.capped = true;
        pacer.nextFrameMs = now;
    }
    double wait = pacer.nextFrameMs - now;
    if (wait < -pacer.periodMs) { // far behind (a slow frame): count from now
        pacer.nextFrameMs = now;
        wait = 0.0;
    }
    pacer.nextFrameMs += pacer.periodMs;
    return wait > 0.0 ? uint32_t(wait + 0.5) : 0;
}
