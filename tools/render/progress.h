// A progress line for long runs: shown on standard error only when it is a terminal, and only
// once the run has taken a few seconds, rewritten in place at most a few times a second.
#pragma once

#include <chrono>

struct ProgressLine {
    bool terminal; // standard error is a terminal
    bool shown;    // a line is on the screen
    std::chrono::steady_clock::time_point start, lastShown;
};

ProgressLine startProgress();
// `done` of `total` seconds of the run's own time (scene time for vantrel-render), `frames` made
// so far (their rate per second of wall-clock time is shown); `what` names the run.
void showProgress(ProgressLine& progress, double done, double total, long frames, const char* what);
// Clears the line, so that what is printed next starts on a clean line.
void endProgress(ProgressLine& progress);
