// How far the sound output runs behind the mixer, measured from the mixer's own callbacks.
//
// The device asks for audio when it has room and plays it at its rate. Taking the first callback
// as the moment the output started, the frames mixed before a callback less the frames played
// since (wall time elapsed x rate) are the frames queued ahead of the ones about to be mixed: in
// the device's buffer and in SDL's own queue. Two corrections keep this true over days:
// - The output never plays ahead of the mixer: an estimate below zero means it ran dry and
//   started again later, so the start moves up to make it zero.
// - The device's clock drifts against the wall clock (50 parts per million are 180 ms an hour):
//   the estimate's mean over about five seconds is held at its mean over the first seconds after
//   the output settled, so only the drift is taken out, not the queue.
// Latency inside the sound server, beyond what SDL hands it, is not visible from here.
#pragma once

#include <cstdint>

struct OutputClock {
    uint32_t rate;       // frames per second
    bool started;        // a callback has been seen
    int64_t firstNs;     // wall time of the first callback
    uint64_t lastMixed;  // frames mixed before the latest callback
    int64_t playStartNs; // wall time at which the output is taken to have played frame 0
    double settledSum;   // sum and count of the raw estimates while settling, frames
    int settledCount;
    double settledMean; // their mean, frames; below zero until known
    double slowMean;    // the raw estimate's mean over about the last five seconds, frames
    double queued;      // the latest estimate, frames
};

void outputClockStart(OutputClock& clock, uint32_t rate);
// At each device callback, before it mixes: the wall time (nanoseconds, any fixed origin) and the
// frames mixed before this callback. Updates `queued`.
void outputClockCallback(OutputClock& clock, int64_t nowNs, uint64_t mixedFrames);
