/*
 * Lowers the samples per pixel when frames are too slow for the display. stepSamples judges a
 * window of three seconds and changes only the record; adaptSamplesAfterFrame applies a new count
 * to the device. A fast enough window settles the count for good, a slow one steps down and opens
 * another.
 */
#include "app/sample_steps.h"

#include <cstdio>

#include "platform/gfx/gfx.h"

SampleSteps startSampleSteps(int refreshHz, int samples, bool pinned) {
    return {.periodMs = 1000.0 / (refreshHz > 0 ? refreshHz : 60),
            .samples = samples,
            .settled = pinned || samples <= 1,
            .windowStartMs = -1.0,
            .windowFrames = 0,
            .windowMeanMs = 0.0};
}

int stepSamples(SampleSteps& steps, double nowMs) {
    if (steps.settled) return steps.samples;
    if (steps.windowStartMs < 0) { // the first frame: the window starts at its end
        steps.windowStartMs = nowMs;
        steps.windowFrames = 0;
        return steps.samples;
    }
    ++steps.windowFrames;
    double elapsed = nowMs - steps.windowStartMs;
    if (elapsed < sampleStepWindowMs) return steps.samples;
    steps.windowMeanMs = elapsed / steps.windowFrames;
    // At 60 Hz the limit is 1.1 * 16.67 = 18.3 ms: 150 frames in 3000 ms average 20 ms and cause a
    // step.
    if (steps.windowMeanMs > sampleStepTolerance * steps.periodMs) {
        steps.samples = steps.samples > 2 ? 2 : 1;
        steps.settled = steps.samples == 1;
        steps.windowStartMs = nowMs;
        steps.windowFrames = 0;
    } else {
        steps.settled = true;
    }
    return steps.samples;
}

void adaptSamplesAfterFrame(SampleSteps& steps, double nowMs) {
    int before = steps.samples;
    int wanted = stepSamples(steps, nowMs);
    if (wanted == before) return;
    steps.samples = gfxSetBackBufferSamples(wanted); // the driver may have fewer
    // One sample keeps the look of more with its edges smoothed, for a fraction of their cost.
    if (steps.samples <= 1) {
        // Needed when 2 was wanted but the device gave 1: stepSamples settles only on a 1 of its
        // own.
        steps.settled = true;
        gfxSetEdgeSmoothing(true);
    }
    std::fprintf(stderr,
                 "vantrel: frames take %.1f ms, more than the display's %.1f ms: %d sample%s per "
                 "pixel from now on%s\n",
                 steps.windowMeanMs, steps.periodMs, steps.samples, steps.samples == 1 ? "" : "s",
                 steps.samples == 1 ? ", edges smoothed" : "");
}
