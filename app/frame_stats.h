// --stats: once a second, one line of frame figures on standard error.
#pragma once

#include <string>

// The figures of one line; a new figure is a field here and a part of formatFrameStats.
struct FrameStatsLine {
    double fps;             // frames presented per second over the last second
    int samples;            // samples per pixel of the back buffer
    double mainThreadMs;    // processor time of the main thread per frame, milliseconds
    double outputLatencyMs; // how far the sound output runs behind the mixer, as measured
};

// The one place the line is written: "stats: 59.8 fps, 4 samples, main thread 4.1 ms a frame,
// output latency 4.2 ms".
std::string formatFrameStats(const FrameStatsLine& line);

struct FrameStats {
    double windowStartMs = -1; // timer reading at the start of the current second
    double windowStartCpuMs = 0;
    int frames = 0;
};

// Called once a frame, after it has been presented, with the timer reading in milliseconds.
// When a second has passed since the last line, prints the next one.
void countFrameForStats(FrameStats& stats, double nowMs);
