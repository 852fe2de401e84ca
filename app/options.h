// vantrel's own command line. With no arguments the program is the show as it has always been:
// full screen, the ten built-in songs, looping the current song until a key.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

// --shuffle and --repeat: the order the playlist plays in.
struct PlayOrderOptions {
    bool shuffle = false;
    int repeat = 1;    // RepeatMode: 0 none, 1 all, 2 one
    uint64_t seed = 0; // the shuffle's first pass
};
// The rows of --shuffle and --repeat for a program's option table, writing into `order`.
std::vector<CommandOption> playOrderOptions(PlayOrderOptions& order);

struct ProgramOptions {
    bool window;            // --window: a resizable 1024 x 768 window instead of full screen
    int displayIndex;       // --display N: the monitor to use, counted from 0; -1 the default
    int samples;            // --samples N: 4, 2 or 1 per pixel, pinned; 0 adapts from 4
    bool stats;             // --stats: a line of frame figures on standard error every second
    bool list;              // --list: print the playlist and exit
    bool recursive;         // --recursive: folders are searched below their first level too
    bool loop;              // --loop: user modules loop until a key, as the built-in songs do
    bool noLevel;           // --no-level: user modules play at their own loudness, not levelled
    PlayOrderOptions order; // --shuffle, --repeat MODE
    std::vector<std::string> paths; // FILE|FOLDER arguments, in the order given
};

// The table of vantrel's options, writing into `options` as it is parsed.
CommandLine programCommandLine(ProgramOptions& options);
