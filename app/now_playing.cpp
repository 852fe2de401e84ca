/*
 * Keeps one status line on a terminal up to date. A call formats the song's state, compares the
 * text with the one last printed and writes only when they differ; at the end a newline goes out
 * only if a line is on show.
 */
#include "app/now_playing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include "music/music.h"
#include "scene/state.h"

namespace {

std::string minutes(float seconds) {
    // Seconds are cut, not rounded, and a negative time counts as zero: 75.9 gives "1:15".
    const int whole = int(std::max(0.0f, seconds));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

std::string shownLine; // what the terminal shows now, without the carriage return

} // namespace

std::string formatNowPlaying(const NowPlaying& now) {
    char volume[24];
    if (now.muted)
        std::snprintf(volume, sizeof volume, "muted");
    else
        std::snprintf(volume, sizeof volume, "vol %d dB", int(std::lround(now.volumeDb)));
    char line[160];
    std::snprintf(line, sizeof line, "%3d  %-24.24s  %5s / %s  %s%s", now.row, now.title,
                  minutes(now.position).c_str(), minutes(now.length).c_str(), volume,
                  now.paused ? "  paused" : "");
    return line;
}

bool nowPlayingShown() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

void showNowPlaying() {
    if (!nowPlayingShown()) return;
    const DemoState::Music& music = state.music;
    // The drop counts decibels downwards, so its sign is turned for display.
    const std::string line = formatNowPlaying(
        {music.currentSong, music.currentTitle ? music.currentTitle : "", songPosition(),
         songLength(), music.paused, -music.volumeDrop, music.muted});
    if (line == shownLine) return;
    // Spaces over what a longer line before left.
    const size_t pad = shownLine.size() > line.size() ? shownLine.size() - line.size() : 0;
    std::printf("\r%s%*s", line.c_str(), int(pad), "");
    std::fflush(stdout);
    shownLine = line;
}

void endNowPlaying() {
    if (shownLine.empty()) return;
    std::printf("\n");
    std::fflush(stdout);
    shownLine.clear();
}
