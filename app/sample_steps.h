// The live program's samples per pixel. It starts with the most the driver gives (4 at most);
// where frames come clearly slower than the display refreshes over the first few seconds, it
// steps down to 2 and then to 1 sample, and then keeps the count for the rest of the run. A count
// given on the command line is pinned. vantrel-render never steps: its pictures depend on its
// arguments alone.
#pragma once

struct SampleSteps {
    double periodMs;      // one refresh of the display
    int samples;          // samples per pixel of the frames drawn now
    bool settled;         // no more steps: pinned, fast enough, or at 1 sample
    double windowStartMs; // timer reading at the start of the measuring window; < 0 before it
    int windowFrames;     // frames presented in the measuring window
    double windowMeanMs;  // the last window's mean frame time, for the message
};

// How long one count is watched before it is judged, and by how much frames may miss the
// refresh interval on average before it counts as too slow.
constexpr double sampleStepWindowMs = 3000.0;
constexpr double sampleStepTolerance = 1.1;

// refreshHz: the display's refresh rate, 0 when unknown (60 Hz is taken then). samples: the count
// the back buffer has; pinned: the user chose it.
SampleSteps startSampleSteps(int refreshHz, int samples, bool pinned);
// Called once a frame, after it has been presented, with the timer reading in milliseconds.
// Returns the samples per pixel the next frames are to have.
int stepSamples(SampleSteps& steps, double nowMs);
// stepSamples, and when the count changes: the back buffer made anew with it, and one line on
// standard error that says so.
void adaptSamplesAfterFrame(SampleSteps& steps, double nowMs);
