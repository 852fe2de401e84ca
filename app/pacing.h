// Frame pacing for the live loop. Frames are meant to be paced by presenting, which waits for the
// vertical retrace; where that wait does not happen (software rendering, virtual machines, remote
// X), the loop would run as fast as it can and keep every core busy. The pacer watches how fast
// frames come and, once they come faster than the display refreshes (at any speed above it),
// sleeps the rest of each refresh period. It never touches the scene clock: that stays the
// timer's, so pacing changes how often a picture is made, not which picture.
#pragma once

#include <cstdint>

struct FramePacer {
    double periodMs;      // one refresh of the display
    uint64_t windowStart; // ms: timer reading at the start of the measuring window
    int windowFrames;     // frames seen in the measuring window
    bool capped;          // presenting was found not to wait: the loop sleeps to the period
    double nextFrameMs;   // when capped: the timer reading at which the next frame may start
};

// refreshHz: the display's refresh rate, 0 when unknown (60 Hz is taken then).
FramePacer startPacer(int refreshHz);
// Called once a frame, right after the frame has been presented, with the timer reading in
// milliseconds. Returns how many milliseconds to sleep before the next frame (0: none).
uint32_t paceFrame(FramePacer& pacer, uint64_t nowMs);
