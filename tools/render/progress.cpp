/*
 * Keeps one status line on standard error, with all its state in the caller's ProgressLine.
 * startProgress sets the clock, showProgress may be called for every frame and mostly returns
 * early, and endProgress clears the line before other output.
 */
#include "tools/render/progress.h"

#include <cstdio>

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds quietFor{3000}; // short runs show nothing
constexpr std::chrono::milliseconds every{250};

} // namespace

ProgressLine startProgress() {
    auto now = std::chrono::steady_clock::now();
    return ProgressLine{isatty(STDERR_FILENO) == 1, false, now, now};
}

void showProgress(ProgressLine& progress, double done, double total, long frames,
                  const char* what) {
    if (!progress.terminal) return;
    auto now = std::chrono::steady_clock::now();
    // The interval counts only while a line is up, so after endProgress the next call redraws at
    // once.
    if (now - progress.start < quietFor || (progress.shown && now - progress.lastShown < every))
        return;
    double seconds = std::chrono::duration<double>(now - progress.start).count();
    double share = total > 0 ? done / total : 0;
    // Assumes the pace so far holds: 30 of 120 done in 10 s is a share of 0.25, leaving 10 * 0.75
    // / 0.25 = 30 s.
    double left = share > 0 ? seconds * (1 - share) / share : 0;
    std::fprintf(stderr, "\r%s: %.1f of %.1f s (%.0f %%), %.1f fps, about %.0f s left   ", what,
                 done, total, 100 * share, seconds > 0 ? frames / seconds : 0, left);
    std::fflush(stderr);
    progress.shown = true;
    progress.lastShown = now;
}

void endProgress(ProgressLine& progress) {
    if (!progress.shown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    progress.shown = false;
}
