// The status line a module player shows on its terminal: the playing row, title, position and
// length, volume, rewritten in place. Shown only where standard output is a terminal.
#pragma once

#include <string>

struct NowPlaying {
    int row;           // the playlist's row, as --list counts it
    const char* title; // as shown
    float position;    // seconds into the song's pass
    float length;      // seconds of one pass
    bool paused;
    float volumeDb; // the volume, 0 full, negative below
    bool muted;
};

// The line without its carriage return: "  3  fenk - velvet strut       0:15 / 2:27  vol 0 dB".
std::string formatNowPlaying(const NowPlaying& now);

// Whether standard output is a terminal; asked once.
bool nowPlayingShown();
// Main thread, each frame: rewrites the line in place when what it says changed.
void showNowPlaying();
// At the end: moves the terminal past the line.
void endNowPlaying();
